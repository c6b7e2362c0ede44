// Leaving the table and sitting down again: every way of leaving resets the client so
// that the next table fills, comes forward and minimises the lobby like the first one.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/lobby_window.h"
#include "session/pump.h"
#include "support/table_fixture.h"
#include "ui/leave_notice.h"

namespace zindle::testing {
namespace {

namespace lobbymsg = net::lobbymsg;
using platform::LobbyChannel;
using platform::WindowState;

// Each route is one way of leaving the table that Leave drives, and the test runs once per route.
enum class Route { LobbyLoggedIn, LobbyLeave, IdleDrop, BackToTheLobby };

struct LeaveRoute {
    const char* name;
    Route route;
    // Lets gtest print a parameter by its name instead of its bytes.
    friend void PrintTo(const LeaveRoute& r, std::ostream* os) { *os << r.name; }
};

class LeaveAndSitAgain : public SeatedTable, public ::testing::WithParamInterface<LeaveRoute> {
protected:
    void Leave(Route route) {
        switch (route) {
            case Route::LobbyLoggedIn: fake.lobby.Send(lobbymsg::LoggedIn); break;
            case Route::LobbyLeave: fake.lobby.Send(lobbymsg::NoHand); break;
            case Route::IdleDrop:
                // A hand in play and an idle count one short of session::kIdleLimit, so the ticks
                // that follow can reach the limit.
                c().tableState.inHand = true;
                c().pump.idleTicks = session::kIdleLimit - 1;
                Tick(2);
                break;
            case Route::BackToTheLobby:
                // The secondary exit dialog, as a failed reconnection or a forced leave shows it.
                ui::ShowLeaveNotice(c(), "重连失败，请检查您的网络！");
                // Only the click on imgOK finishes this route; showing the notice comes first.
                c().leaveNotice.Win().Raise({platform::EventKind::Click, "imgOK"});
                break;
        }
    }
    void SitAgain() {
        // Cleared so that Minimises counts only the posts made for the new table.
        fake.lobby.posted.clear();
        fake.lobby.Send(lobbymsg::LoggingIn);
        fake.socket.Accept();
        // Four ticks let the pump send the login over the accepted socket; the assert checks that
        // it did before the reply is delivered.
        Tick(4);
        ASSERT_TRUE(c().pump.loginSent);
        Deliver(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, ""));
    }
    std::vector<std::string> Strip() { return c().tableWindow.Win().At("Sysmsg", 0).Lines(); }
    // True once the table window's Sysmsg strip holds the start announcement line.
    bool Announced() {
        for (const auto& line : Strip()) {
            if (line == "游戏将在15秒内开始") return true;
        }
        return false;
    }
    int Minimises() const {
        return static_cast<int>(std::count(fake.lobby.posted.begin(), fake.lobby.posted.end(), LobbyChannel::kMinimise));
    }
};

TEST_P(LeaveAndSitAgain, TheNextTableFillsComesForwardAndMinimisesTheLobby) {
    Leave(GetParam().route);
    // Leaving must reset the client, not end it: the table window waits minimised with no players.
    ASSERT_FALSE(c().ended);
    EXPECT_EQ(c().tableWindow.Win().State(), WindowState::Minimised);
    EXPECT_EQ(c().playerCount, 0);

    SitAgain();
    Deliver(protocol::BuildPlayerInfo(Player(0), kAliceBit));
    Deliver(protocol::BuildPlayerInfo(Player(1), kAliceBit));
    // With two of three seats taken, the window stays minimised, nothing is announced and the
    // lobby is not minimised.
    EXPECT_EQ(c().tableWindow.Win().State(), WindowState::Minimised) << "two of three seats";
    EXPECT_FALSE(Announced()) << "the start is announced when the table is full";
    EXPECT_EQ(Minimises(), 0);

    // The third player fills the table: the window comes forward, the lobby is asked to minimise
    // at least once, and the start is announced.
    Deliver(protocol::BuildPlayerInfo(Player(2), kAliceBit));
    EXPECT_EQ(c().playerCount, 3);
    EXPECT_EQ(c().tableWindow.Win().State(), WindowState::Normal);
    EXPECT_GE(Minimises(), 1);
    EXPECT_TRUE(Announced());
}

// The lambda gives each test the route's name as its suffix.
INSTANTIATE_TEST_SUITE_P(Routes, LeaveAndSitAgain,
                         ::testing::Values(LeaveRoute{"lobby_771", Route::LobbyLoggedIn},
                                           LeaveRoute{"lobby_1024", Route::LobbyLeave},
                                           LeaveRoute{"idle_drop", Route::IdleDrop},
                                           LeaveRoute{"back_to_the_lobby", Route::BackToTheLobby}),
                         [](const ::testing::TestParamInfo<LeaveRoute>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zindle::testing

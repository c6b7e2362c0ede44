// The start button: declaring ready, its pictures, and coming back after being sent away.
#include <gtest/gtest.h>

#include "media/picture_ids.h"
#include "messages/dispatcher.h"
#include "messages/login_messages.h"
#include "protocol/server_messages.h"
#include "support/client_fixture.h"
#include "ui/start_button.h"

namespace zindle::testing {
namespace {

using platform::EventKind;

// Tests drive the start button (AnNiu index 2) through input events on the table window and check
// readiness, locking, pictures, the reseating notice and rejoining after a forced leave. LogIn
// starts a logged-in client, dispatches a login reply and three player infos, then empties
// fake.socket.sent so that ReadiesSent counts only what the test itself causes. Press goes through
// Input, which raises a ControlEvent on the window the way user input arrives. Entry turns a
// button picture entry into an id at the current scaleX, so the same entry maps to different ids
// on the small table.
class StartButton : public ClientFixture {
protected:
    void LogIn() {
        StartLoggedIn();
        // The packet starts zero-filled, so only bytes 3 and 15 carry values; 18 in byte 3 is also
        // what the rejoin test expects in byte 3 of the login packet it sends.
        protocol::Packet reply{};
        reply[3] = 18;
        reply[15] = 1;
        Dispatch(reply);
        // alice comes first and gets seat bit 4; the reseating test later expects
        // custom[0].seatBit to still be 4.
        for (auto [name, bit] : {std::pair{"alice", 4}, std::pair{"bob", 1}, std::pair{"carol", 2}}) {
            protocol::PlayerInfoFields f;
            f.name = name;
            f.seatBit = static_cast<std::uint8_t>(bit);
            Dispatch(protocol::BuildPlayerInfo(f, 4));
        }
        fake.socket.sent.clear();
    }
    void Dispatch(const protocol::Packet& p) {
        // The dispatch runs inside client::RunEvent, the same wrapper the layout tests put around
        // startup.
        client::RunEvent(c(), [&] { messages::DispatchPacket(c(), p); });
    }
    // The user's input on the table window, as the renderer delivers it.
    void Input(EventKind kind, const std::string& control, int index = -1) {
        platform::ControlEvent e;
        e.kind = kind;
        e.control = control;
        e.index = index;
        c().tableWindow.Win().Raise(e);
    }
    void Press() { Input(EventKind::Click, "AnNiu", 2); }
    // Ready packets that reached the server.
    int ReadiesSent() {
        int n = 0;
        // This adds p[6] == 4 to the byte match used in the hide-game test, so only packets with
        // that byte set are counted.
        for (const auto& p : fake.socket.sent) n += p[3] == 16 && p[15] == 1 && p[6] == 4 ? 1 : 0;
        return n;
    }
    // Index -1 addresses a control that has no index, such as Time_Oper or Pic1.
    platform::Control& Ctl(const std::string& base, int i = -1) { return c().tableWindow.Win().At(base, i); }
    int Entry(int i) { return media::ButtonPic(i, c().tableWindow.scaleX); }
};

TEST_F(StartButton, APressDeclaresReadyOnceAndLocksTheButton) {
    LogIn();
    // These are leftovers of a previous hand (the countdown, its labels, a last-hand tile), set up
    // so the press can be seen clearing each one.
    c().tableState.tableCleared = false;
    c().countdowns.nextHandCountdownOn = true;
    Ctl("Time_Oper").SetVisible(true);
    Ctl("Number").SetVisible(true);
    Ctl("MJ_Cai", 3).SetVisible(true);  // the last hand still on the table
    const auto& win = c().tableWindow.Win();
    // Taken before the press, so the check below shows that the press raised OK(0) in the stacking
    // order.
    const int markBefore = win.StackIndex(Ctl("OK", 0));

    Press();
    EXPECT_FALSE(c().firstStart);
    EXPECT_TRUE(c().buttonLocked[windows::kStartButton]);
    EXPECT_EQ(Ctl("AnNiu", 2).Picture(), Entry(6));
    EXPECT_TRUE(Ctl("OK", 0).Visible());
    EXPECT_GT(win.StackIndex(Ctl("OK", 0)), markBefore);
    EXPECT_FALSE(c().countdowns.nextHandCountdownOn);
    EXPECT_FALSE(Ctl("Time_Oper").Visible());
    EXPECT_FALSE(Ctl("Number").Visible());
    EXPECT_TRUE(c().tableState.tableCleared);
    EXPECT_FALSE(Ctl("MJ_Cai", 3).Visible());

    Press();
    // Tick(10) gives any queued send time to go out, so the single ready counted covers both
    // presses.
    Tick(10);
    EXPECT_EQ(ReadiesSent(), 1) << "the second press does nothing";
}

TEST_F(StartButton, BeforeTheLoginReplyAPressOnlyEndsTheFirstStart) {
    StartLoggedIn();
    // The button is unlocked by hand, so the missing login reply, not the lock, is what keeps the
    // ready from being sent.
    c().buttonLocked[windows::kStartButton] = false;
    ASSERT_FALSE(c().pump.inTable);
    Press();
    Tick(10);
    EXPECT_FALSE(c().firstStart);
    EXPECT_FALSE(c().buttonLocked[windows::kStartButton]);
    EXPECT_FALSE(Ctl("OK", 0).Visible());
    EXPECT_EQ(ReadiesSent(), 0);
}

TEST_F(StartButton, ALockedButtonDoesNothing) {
    LogIn();
    c().buttonLocked[windows::kStartButton] = true;
    Press();
    Tick(10);
    EXPECT_EQ(ReadiesSent(), 0);
    EXPECT_FALSE(Ctl("OK", 0).Visible());
}

TEST_F(StartButton, AnAnnouncedReseatingShowsWhenThePlayerIsReady) {
    LogIn();
    auto& cd = c().countdowns;
    cd.shuffleRequested = true;
    cd.shuffleArmed = true;
    // A nonzero step, so its reset to 0 after the press can be seen.
    cd.shuffleStep = 2;
    Press();
    EXPECT_TRUE(Ctl("ImgShuffle").Visible());
    EXPECT_TRUE(Ctl("LblShuffle").Visible());
    EXPECT_EQ(Ctl("LblShuffle").Caption(), "正在随机换座中..");
    EXPECT_EQ(cd.shuffleStep, 0);
    EXPECT_FALSE(cd.shuffleRequested);
    EXPECT_TRUE(cd.shuffleShowing);
    EXPECT_FALSE(c().shuffleTimer->IsActive());
    EXPECT_EQ(c().tableState.custom[0].seatBit, 4) << "the player keeps the seat";
}

TEST_F(StartButton, WithoutAnArmedReseatingNothingShows) {
    LogIn();
    c().countdowns.shuffleRequested = true;
    Press();
    EXPECT_FALSE(Ctl("LblShuffle").Visible());
    EXPECT_TRUE(c().countdowns.shuffleRequested);
}

struct HoverCase {
    const char* name;
    bool firstStart;
    int juNum;
    // hover and normal are entries for Entry: the rows use 5 and 4 before the first hand with
    // juNum 0, and 7 and 6 once a hand has settled or the first press is done.
    int hover;
    int normal;
};

class StartButtonHover : public StartButton, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(StartButtonHover, HoverPictureAndHintThenTheNormalPictureOverTheTable) {
    const auto& hc = GetParam();
    LogIn();
    c().firstStart = hc.firstStart;
    c().tableState.juNum = hc.juNum;
    auto& button = Ctl("AnNiu", 2);
    Input(EventKind::MouseMove, "AnNiu", 2);
    EXPECT_EQ(button.Picture(), Entry(hc.hover));
    EXPECT_EQ(button.ToolTip(), "点击开始新一局游戏");
    Input(EventKind::MouseMove, "Pic1");
    EXPECT_EQ(button.Picture(), Entry(hc.normal));
    EXPECT_FALSE(c().buttonHover[2]);

    Input(EventKind::MouseMove, "AnNiu", 2);
    // Leaving over the bottom bar resets the picture just as leaving over the table does.
    Input(EventKind::MouseMove, "imgDilan");
    EXPECT_EQ(button.Picture(), Entry(hc.normal));

    // The picture is set without a hover, so the move over Pic1 must leave it alone.
    button.SetPicture(Entry(6));
    Input(EventKind::MouseMove, "Pic1");
    EXPECT_EQ(button.Picture(), Entry(6)) << "a button that was not hovered keeps its picture";
}

INSTANTIATE_TEST_SUITE_P(Cases, StartButtonHover,
                         ::testing::Values(HoverCase{"before_the_first_hand", true, 0, 5, 4},
                                           HoverCase{"after_a_settled_hand", true, 1, 7, 6},
                                           HoverCase{"after_the_first_press", false, 0, 7, 6}),
                         [](const ::testing::TestParamInfo<HoverCase>& p) { return std::string(p.param.name); });

TEST_F(StartButton, TheSmallTableHasItsOwnButtonPictures) {
    // An 800 x 600 screen gives the 0.78125 scale (800 / 1024), whose picture ids differ from
    // those at scale 1.
    fake.screen.size = {800, 600};
    LogIn();
    Input(EventKind::MouseMove, "AnNiu", 2);
    EXPECT_EQ(Ctl("AnNiu", 2).Picture(), media::ButtonPic(5, 0.78125));
    EXPECT_NE(media::ButtonPic(5, 0.78125), media::ButtonPic(5, 1.0));
}

TEST_F(StartButton, AfterBeingSentAwayAPressSitsDownAgain) {
    LogIn();
    Dispatch(protocol::BuildForcedLeave("您已被管理员请出房间。"));
    ASSERT_TRUE(c().leftTable);
    ASSERT_TRUE(c().leaveNotice.Win().Visible());
    // The connect count is taken before the press, so the check below sees exactly one new
    // connection.
    const int connects = fake.socket.connects;
    fake.socket.sent.clear();

    Press();
    EXPECT_FALSE(c().leftTable);
    EXPECT_FALSE(c().leaveNotice.Win().Visible());
    EXPECT_EQ(fake.socket.connects, connects + 1);
    EXPECT_TRUE(c().pump.loginPending);
    EXPECT_EQ(c().tableWindow.Win().State(), platform::WindowState::Normal) << "the table stays up";
    // Nothing waits in sendRing: the ready is held back until the new login completes.
    EXPECT_EQ(c().sendRing.Waiting(), 0u) << "no ready before the login";
    EXPECT_FALSE(c().buttonLocked[windows::kStartButton]) << "free again for the ready once seated";

    fake.socket.Accept();
    // Accept completes the connection; after four ticks the only packet sent is the new login.
    Tick(4);
    ASSERT_EQ(fake.socket.sent.size(), 1u);
    EXPECT_EQ(fake.socket.sent[0][3], 18) << "the login packet";
}

}  // namespace
}  // namespace zindle::testing

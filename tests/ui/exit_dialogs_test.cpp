// The exit dialog (the player's own way out) and the secondary exit dialog (the client's
// notice that the stay ended), on their window models.
#include <gtest/gtest.h>

#include <string>

#include "media/background_ids.h"
#include "platform/lobby_channel.h"
#include "protocol/server_messages.h"
#include "support/table_fixture.h"
#include "ui/exit_dialog.h"
#include "ui/leave_notice.h"
#include "window_input.h"

namespace zindle::testing {
namespace {

using platform::WindowState;

// ExitDialog works on a SeatedTable and opens the exit dialog by clicking button 8 of the table
// window's "AnNiu" bar. LeavesSent counts the packets on the fake socket whose bytes 3 and 15
// match the pattern it checks. Each test sets client state in c() or on the fakes, then clicks the
// dialog's controls or shows the leave notice through ShowLeaveNotice. It reads back the
// background picture, the geometry, the opacity, the sent packets, the lobby messages and the
// flags that end the client or leave the table. The background cases run as a parameterised test
// named by each case's name.
class ExitDialog : public SeatedTable {
protected:
    platform::Window& Table() { return c().tableWindow.Win(); }
    platform::Window& Dialog() { return c().exitDialog.Win(); }
    void Open() { Click(Table(), "AnNiu", 8); }
    int LeavesSent() const {
        int n = 0;
        for (const auto& p : fake.socket.sent) n += p[3] == 16 && p[15] == 0 ? 1 : 0;
        return n;
    }
};

// A seat change showing wins over a hand in progress; a spectator in a hand gets the plain
// background.
struct BackgroundCase {
    const char* name;
    bool inHand;
    bool spectator;
    bool shuffleShowing;
    int picture;
};

class ExitBackground : public ExitDialog, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(ExitBackground, SaysWhatLeavingMeansNow) {
    const BackgroundCase& k = GetParam();
    c().tableState.inHand = k.inHand;
    c().launch.spectatorMode = k.spectator;
    c().countdowns.shuffleShowing = k.shuffleShowing;
    Open();
    ASSERT_TRUE(Dialog().Visible());
    EXPECT_EQ(Dialog().At("Picture").Picture(), k.picture);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ExitBackground,
    ::testing::Values(BackgroundCase{"between_hands", false, false, false, media::kExitDialog},
                      BackgroundCase{"during_a_hand", true, false, false, media::kExitDialogInHand},
                      BackgroundCase{"watching_a_hand", true, true, false, media::kExitDialog},
                      BackgroundCase{"seat_change", false, false, true, media::kExitDialogShuffle},
                      BackgroundCase{"seat_change_in_a_hand", true, false, true, media::kExitDialogShuffle}),
    [](const ::testing::TestParamInfo<BackgroundCase>& p) { return std::string(p.param.name); });

TEST_F(ExitDialog, OpensOnTopCentredOnTheTableAndSeeThrough) {
    auto g = Table().Geom();
    g.left = 40;
    g.top = 30;
    Table().SetGeometry(g);
    Open();
    const auto& d = Dialog().Geom();
    EXPECT_EQ(Dialog().Caption(), "退出");
    EXPECT_DOUBLE_EQ(d.width, 292);
    EXPECT_DOUBLE_EQ(d.height, 162);
    // With the table at left 40, a table 800 wide would put the dialog at 40 + (800 − 292) / 2 =
    // 294.
    EXPECT_DOUBLE_EQ(d.left, 40 + (g.width - 292) / 2);
    EXPECT_DOUBLE_EQ(d.top, 30 + (g.height - 162) / 2);
    EXPECT_TRUE(Dialog().TopMost());
    EXPECT_FALSE(Dialog().InTaskbar());
    // Both dialogs use an opacity of 200 out of 255.
    EXPECT_DOUBLE_EQ(Dialog().Opacity(), 200.0 / 255.0);
    EXPECT_DOUBLE_EQ(c().leaveNotice.Win().Opacity(), 200.0 / 255.0);
    EXPECT_DOUBLE_EQ(Dialog().At("pbCloseMe").Geom().width, 65);
    EXPECT_DOUBLE_EQ(Dialog().At("pbCancel").Geom().height, 30);

    // Cancel closes the dialog, sends no leave and does not end the client.
    Click(Dialog(), "pbCancel");
    EXPECT_FALSE(Dialog().Visible());
    EXPECT_EQ(LeavesSent(), 0);
    EXPECT_FALSE(c().ended);
}

TEST_F(ExitDialog, LeavingSendsOneLeavePacketBeforeTheSocketClosesGivesTheLobbyBackAndEnds) {
    c().tableState.inHand = true;
    Open();
    fake.lobby.posted.clear();
    c().scoreBoard.Win().SetVisible(true);
    // A second press while the leave goes out (the waits let input in) is no second leave.
    bool pressedAgain = false;
    // The probe clicks leave a second time once, 100 ms in, while the first leave is still
    // waiting.
    auto probe = fake.scheduler.CreateTimer();
    probe->SetInterval(100);
    probe->onTimeout = [&] {
        if (pressedAgain) return;
        pressedAgain = true;
        Click(Dialog(), "pbCloseMe");
    };
    probe->Start();
    Click(Dialog(), "pbCloseMe");
    // Confirms the timer fired during the leave, so the second click really arrived while the
    // first was under way.
    EXPECT_TRUE(pressedAgain);

    // The fake socket records only what is sent while it is connected.
    EXPECT_EQ(LeavesSent(), 1);
    ASSERT_FALSE(fake.socket.sent.empty());
    const auto& leave = fake.socket.sent.back();
    // The leave carries alice's seat bit in byte 6.
    EXPECT_EQ(leave[6], kAliceBit);
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kClosed);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{platform::LobbyChannel::kRestore});
    EXPECT_TRUE(c().ended);
    EXPECT_EQ(c().exitCode, 0);
    EXPECT_TRUE(fake.program.exitRequested);
    EXPECT_GE(fake.sound.stops, 1);
    // Every window the client owns ends up hidden, the score board among them.
    for (const platform::Window* w : c().Windows()) EXPECT_FALSE(w->Visible()) << w->Name();
    // An emptied custom entry shows that the table state was reset on leaving.
    EXPECT_TRUE(c().tableState.custom[1].name.empty()) << "the table was reset";
}

TEST_F(ExitDialog, WithoutALobbyLeavingStillEnds) {
    Open();
    // With no lobby present, nothing can be handed back, but the leave still goes out and the
    // client ends.
    fake.lobby.present = false;
    Click(Dialog(), "pbCloseMe");
    EXPECT_EQ(LeavesSent(), 1);
    EXPECT_TRUE(c().ended);
    EXPECT_EQ(c().exitCode, 0);
}

TEST_F(ExitDialog, WhileTheConnectionIsDownNothingIsSent) {
    // The socket is already closed, so no leave is sent; the client still ends.
    fake.socket.state = platform::TcpSocket::kClosed;
    Open();
    Click(Dialog(), "pbCloseMe");
    EXPECT_EQ(LeavesSent(), 0);
    EXPECT_TRUE(c().ended);
}

TEST_F(ExitDialog, TheSecondaryDialogKeepsAPlayerInAHandUntilTheHandIsOver) {
    c().tableState.inHand = true;
    ui::ShowLeaveNotice(c(), "重连失败，请检查您的网络！");
    auto& other = c().leaveNotice.Win();
    ASSERT_TRUE(other.Visible());
    EXPECT_TRUE(other.TopMost());
    // During a hand, cancelling the leave notice is refused: it stays open and the player does not
    // leave the table.
    Click(other, "imgCancel");
    EXPECT_TRUE(other.Visible()) << "staying is refused during a hand";
    EXPECT_FALSE(c().leftTable);

    c().tableState.inHand = false;
    // The table is minimised first, so the cancel after the hand can be shown to restore it to
    // normal.
    Table().SetState(WindowState::Minimised);
    Click(other, "imgCancel");
    EXPECT_FALSE(other.Visible());
    EXPECT_TRUE(c().leftTable);
    EXPECT_EQ(Table().State(), WindowState::Normal);
}

}  // namespace
}  // namespace zindle::testing

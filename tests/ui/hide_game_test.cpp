// F1 hides the game wherever it is pressed on the table; restoring the window brings the
// game back to normal play.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/lobby_channel.h"
#include "support/table_fixture.h"
#include "ui/hide_game.h"
#include "window_input.h"

namespace zindle::testing {
namespace {

using platform::WindowState;

// Key presses on the seated table window are driven through Key, and their effects are checked in
// the shell flags, the countdowns, the lobby posts and which windows are visible. The F1 suite
// runs one row per focused control, because hotKeyHidden, turnReload and the leave notice depend
// on where F1 lands. The HideGame tests check that other keys leave the table alone, that F1 in
// the chat during a hand shortens the pause after the hand-over, and that a user restore undoes
// the hiding. Each test clears fake.lobby.posted before acting, so only the act's own posts are
// compared.
constexpr int kF1 = 112;

struct F1Case {
    const char* name;
    const char* focus;  // the control with the focus, "" the window
    bool hotKeyHidden;
    // Expected countdown after F1: the rows give 1 where hotKeyHidden is set and 0 everywhere
    // else.
    int turnReload;
    // True only in the chat row, the one row whose F1 is expected to leave the leave notice
    // hidden.
    bool hidesSecondaryExit;
};

class F1 : public SeatedTable, public ::testing::WithParamInterface<F1Case> {
protected:
    platform::Window& Table() { return c().tableWindow.Win(); }
    // Every window but the table, up on the screen.
    void ShowToolWindows() {
        // The other windows are raised first so the visibility checks below prove that F1 hid
        // them; the table is skipped by comparing addresses.
        for (platform::Window* w : c().Windows()) {
            if (w != &Table()) w->SetVisible(true);
        }
    }
};

TEST_P(F1, HidesTheGameFromWhereverItIsPressed) {
    const F1Case& k = GetParam();
    ShowToolWindows();
    fake.lobby.posted.clear();
    Key(Table(), k.focus, kF1);

    EXPECT_EQ(Table().State(), WindowState::Minimised);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{platform::LobbyChannel::kMinimise});
    EXPECT_TRUE(c().shell.hideMode);
    EXPECT_EQ(c().shell.hotKeyHidden, k.hotKeyHidden);
    EXPECT_EQ(c().countdowns.turnReload, k.turnReload);
    // The quick phrases stay on top of other programs: up after the table went, they
    // would float over the desktop.
    for (const char* name : {"Information", "Talk", "huifu", "VosSet", "frmExit", "Hero", "Score"}) {
        for (const platform::Window* w : c().Windows()) {
            if (w->Name() == name) {
                EXPECT_FALSE(w->Visible()) << name;
            }
        }
    }
    EXPECT_EQ(c().leaveNotice.Win().Visible(), !k.hidesSecondaryExit);
}

INSTANTIATE_TEST_SUITE_P(Places, F1,
                         ::testing::Values(F1Case{"window", "", false, 0, false},
                                           F1Case{"table_picture", "Pic1", true, 1, false},
                                           F1Case{"small_table_picture", "Pic2", true, 1, false},
                                           F1Case{"chat_box", "Chat", true, 1, true},
                                           F1Case{"another_control", "Sysmsg", false, 0, false}),
                         [](const ::testing::TestParamInfo<F1Case>& p) { return std::string(p.param.name); });

class HideGame : public SeatedTable {
protected:
    platform::Window& Table() { return c().tableWindow.Win(); }
};

TEST_F(HideGame, OtherKeysDoNothing) {
    fake.lobby.posted.clear();
    // None of these equals kF1 (112; 0x70 + 11 is 123), and each key goes both to a focused
    // control and to the window itself.
    for (int key : {113, 0x70 + 11, int{'A'}, 0x0D, 0x1B}) {
        Key(Table(), "Pic1", key);
        Key(Table(), "", key);
    }
    EXPECT_EQ(Table().State(), WindowState::Normal);
    EXPECT_TRUE(fake.lobby.posted.empty());
    EXPECT_FALSE(c().shell.hideMode);
}

TEST_F(HideGame, F1InTheChatBoxDuringAHandShortensTheNextPauseToOneSecond) {
    c().tableState.inHand = true;
    c().tableState.strWealthMutiple = "1";
    c().scoreBoard.Win().SetVisible(true);
    Key(Table(), "Chat", kF1);
    EXPECT_FALSE(c().scoreBoard.Win().Visible());

    Dispatch(protocol::BuildHandOver(SampleHandOver()));
    EXPECT_EQ(c().tableState.operTimer, 1);
    EXPECT_FALSE(c().scoreBoard.Win().Visible()) << "a hidden game shows no score board";
    EXPECT_TRUE(c().countdowns.nextHandCountdownOn);
    fake.socket.sent.clear();
    // 2.5 seconds is past the one-second operTimer but far short of the usual 15, so exactly one
    // ready shows that the pause was shortened.
    Seconds(2.5);
    int readies = 0;
    for (const auto& p : fake.socket.sent) readies += p[3] == 16 && p[15] == 1 ? 1 : 0;
    EXPECT_EQ(readies, 1) << "ready after about a second, not fifteen";
}

TEST_F(HideGame, RestoringTheWindowBringsNormalPlayBack) {
    Key(Table(), "Pic1", kF1);
    ASSERT_TRUE(c().shell.hotKeyHidden);
    fake.lobby.posted.clear();
    // This is a user restore, unlike SetState from code; it posts kMinimise to the lobby again and
    // sets turnReload back to 20.
    Table().StateChangedByUser(WindowState::Normal);
    EXPECT_FALSE(c().shell.hideMode);
    EXPECT_FALSE(c().shell.hotKeyHidden);
    EXPECT_EQ(c().countdowns.turnReload, 20);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{platform::LobbyChannel::kMinimise});

    c().tableState.strWealthMutiple = "1";
    Dispatch(protocol::BuildHandOver(SampleHandOver()));
    // With the hiding undone, the same hand-over gives the full 15 again.
    EXPECT_EQ(c().tableState.operTimer, 15);
}

}  // namespace
}  // namespace zindle::testing

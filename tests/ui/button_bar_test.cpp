// The button bar: every button's hover picture and hint, and the actions of the shell's
// buttons (hide the game, the score windows, the rules page, the exit dialog).
#include <gtest/gtest.h>

#include "media/picture_ids.h"
#include "platform/lobby_channel.h"
#include "support/table_fixture.h"
#include "ui/button_bar.h"
#include "window_input.h"

namespace zindle::testing {
namespace {

using platform::EventKind;
using platform::WindowState;

// ButtonBar works on a SeatedTable: Button(i) is the i-th "AnNiu" control of the table window,
// Entry maps a picture entry to its id through ButtonPic at the window's horizontal scale, and
// Press clicks button i. The tests set client state in c(), send mouse moves and clicks through
// the window models, and read back pictures, tooltips, window visibility and state. They also
// check what the fake socket, lobby channel and desktop shell recorded. The hover cases run as one
// parameterised test, one instance per HoverCase, named by its name field.
class ButtonBar : public SeatedTable {
protected:
    platform::Window& Table() { return c().tableWindow.Win(); }
    platform::Control& Button(int i) { return c().tableWindow.Win().At("AnNiu", i); }
    int Entry(int i) { return media::ButtonPic(i, c().tableWindow.scaleX); }
    void Press(int i) { Click(Table(), "AnNiu", i); }
};

// Entries run in pairs, normal then hover. Buttons 0 to 2 use 2i and 2i+1, so start first shows 4
// and 5. Start shifts to 6 and 7 once firstStart is off or juNum is nonzero. Buttons 3 to 8 then
// use 2i+2 and 2i+3; exit, button 8, uses 18 and 19.
struct HoverCase {
    const char* name;
    int button;
    bool firstStart;
    int juNum;
    int hover;   // entries of the button pictures
    int normal;
    const char* hint;
};

class BarHover : public ButtonBar, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(BarHover, HoverPictureAndHintThenNormalAgainOverTheTable) {
    const HoverCase& h = GetParam();
    c().firstStart = h.firstStart;
    c().tableState.juNum = h.juNum;
    Send(Table(), EventKind::MouseMove, "AnNiu", h.button);
    EXPECT_EQ(Button(h.button).Picture(), Entry(h.hover));
    EXPECT_EQ(Button(h.button).ToolTip(), h.hint);
    Send(Table(), EventKind::MouseMove, "AnNiu", h.button);
    EXPECT_EQ(Button(h.button).Picture(), Entry(h.hover)) << "a second move changes nothing";
    // Moving onto "Pic1" restores the normal picture, and moving onto "imgDilan" after lighting
    // again does the same.
    Send(Table(), EventKind::MouseMove, "Pic1");
    EXPECT_EQ(Button(h.button).Picture(), Entry(h.normal));
    Send(Table(), EventKind::MouseMove, "AnNiu", h.button);
    Send(Table(), EventKind::MouseMove, "imgDilan");
    EXPECT_EQ(Button(h.button).Picture(), Entry(h.normal));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, BarHover,
    ::testing::Values(HoverCase{"send", 0, false, 0, 1, 0, "发送信息，快捷键为回车键"},
                      HoverCase{"chat", 1, false, 0, 3, 2, "点击打开聊天窗口"},
                      HoverCase{"start_before_the_first_hand", 2, true, 0, 5, 4, "点击开始新一局游戏"},
                      HoverCase{"start_after_a_settled_hand", 2, true, 1, 7, 6, "点击开始新一局游戏"},
                      HoverCase{"start_after_its_first_press", 2, false, 0, 7, 6, "点击开始新一局游戏"},
                      HoverCase{"settings", 3, false, 0, 9, 8, "游戏的基本设置"},
                      HoverCase{"hide", 4, false, 0, 11, 10, "最小化窗口，快捷键为F1"},
                      HoverCase{"this_hand", 5, false, 0, 13, 12, "可以查看当前牌局详细结果"},
                      HoverCase{"all_hands", 6, false, 0, 15, 14, "可以查看本次游戏的所有牌局详细结果"},
                      HoverCase{"rules", 7, false, 0, 17, 16, "点击这里了解游戏规则"},
                      HoverCase{"exit", 8, false, 0, 19, 18, "退出游戏"}),
    [](const ::testing::TestParamInfo<HoverCase>& p) { return std::string(p.param.name); });

TEST_F(ButtonBar, OneMoveOverTheTableLightsDownEveryLitButton) {
    for (int i : {0, 4, 8}) Send(Table(), EventKind::MouseMove, "AnNiu", i);
    // Button 6 shows entry 6, which belongs to start and not to button 6 itself; the move must
    // leave it alone because the button is not lit.
    Button(6).SetPicture(Entry(6));  // not lit: keeps whatever it shows
    Send(Table(), EventKind::MouseMove, "imgDilan");
    EXPECT_EQ(Button(0).Picture(), Entry(0));
    EXPECT_EQ(Button(4).Picture(), Entry(10));
    EXPECT_EQ(Button(8).Picture(), Entry(18));
    EXPECT_EQ(Button(6).Picture(), Entry(6));
    // Every hover flag is cleared, not just the pictures.
    for (bool lit : c().buttonHover) EXPECT_FALSE(lit);
}

TEST_F(ButtonBar, TheChatAndSettingsButtonsOpenAndCloseTheirWindowsAndSendNothing) {
    // Two ticks let startup sends happen before the records are cleared, so only what the buttons
    // cause is counted.
    Tick(2);
    fake.socket.sent.clear();
    fake.lobby.posted.clear();
    struct Case {
        int button;
        const platform::Window* window;
    };
    for (const Case k : {Case{1, &c().chatWindow.Win()}, Case{3, &c().soundSettings.Win()}}) {
        Press(k.button);
        Tick(1);
        EXPECT_TRUE(k.window->Visible()) << k.window->Name();
        Press(k.button);
        Tick(1);
        EXPECT_FALSE(k.window->Visible()) << k.window->Name();
    }
    Press(0);  // the send button with an empty chat box
    Tick(10);
    EXPECT_TRUE(fake.socket.sent.empty());
    EXPECT_TRUE(fake.lobby.posted.empty());
    // The table window stays in its normal state: none of these buttons hides it.
    EXPECT_EQ(Table().State(), WindowState::Normal);
}

TEST_F(ButtonBar, TheHideButtonHidesTheGameAsF1OnTheWindow) {
    c().scoreBoard.Win().SetVisible(true);
    c().hallOfFame.Win().SetVisible(true);
    c().exitDialog.Win().SetVisible(true);
    fake.lobby.posted.clear();
    // The score windows and the exit dialog were made visible first, so their hiding shows the
    // press hides them.
    Press(4);
    EXPECT_EQ(Table().State(), WindowState::Minimised);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{platform::LobbyChannel::kMinimise});
    EXPECT_TRUE(c().shell.hideMode);
    EXPECT_FALSE(c().shell.hotKeyHidden) << "the button is not a key on the table";
    // The turn countdown reload is reset to 0 along with hiding.
    EXPECT_EQ(c().countdowns.turnReload, 0);
    EXPECT_FALSE(c().scoreBoard.Win().Visible());
    EXPECT_FALSE(c().hallOfFame.Win().Visible());
    EXPECT_FALSE(c().exitDialog.Win().Visible());
}

TEST_F(ButtonBar, TheScoreButtonsShowTheLastHandAndTheHallOfFameAndPutThemAway) {
    c().tableState.strWealthMutiple = "1";
    auto first = SampleHandOver();
    Dispatch(protocol::BuildHandOver(first));
    auto second = SampleHandOver();
    // The second hand-over differs in its first row's final score, so the board can be shown to
    // hold the last hand.
    second.rows[0].finalScore = 77;
    Dispatch(protocol::BuildHandOver(second));
    auto& board = c().scoreBoard.Win();
    auto& fame = c().hallOfFame.Win();
    board.SetVisible(false);
    // Stale text in the line that should change, so the press must rewrite it.
    c().scoreBoard.Win().At("State", 4).SetLines({"something else"});

    Press(5);
    ASSERT_TRUE(board.Visible());
    EXPECT_EQ(c().scoreBoard.Win().At("State", 4).Lines(), std::vector<std::string>{"最终分：77金币"}) << "the last hand";
    const auto& t = Table().Geom();
    // Centred on the table: left = table left + (table width − board width) / 2, and the same for
    // top.
    EXPECT_DOUBLE_EQ(board.Geom().left, t.left + (t.width - board.Geom().width) / 2);
    EXPECT_DOUBLE_EQ(board.Geom().top, t.top + (t.height - board.Geom().height) / 2);
    const auto raised = board.RaiseRequests();
    Press(5);
    EXPECT_FALSE(board.Visible());
    Press(5);
    // Reopening asks to bring the board to the front again, so the raise count grows.
    EXPECT_GT(board.RaiseRequests(), raised) << "shown in front";

    Press(6);
    ASSERT_TRUE(fame.Visible());
    EXPECT_DOUBLE_EQ(fame.Geom().left, t.left + (t.width - fame.Geom().width) / 2);
    // Two hand-overs were dispatched, and the hall of fame's "Num" has two lines.
    EXPECT_EQ(c().hallOfFame.Win().At("Num").Lines().size(), 2u);
    Press(6);
    EXPECT_FALSE(fame.Visible());
}

TEST_F(ButtonBar, TheRulesButtonOpensTheOperatorsRulesPage) {
    c().webSite = "https://games.example.cn/";
    Press(7);
    // The rules page is the site setting with the game's rules path appended.
    EXPECT_EQ(fake.shell.opened, std::vector<std::string>{"https://games.example.cn/gameinfo/zindle/index.php"});

    // Only a web address goes to the desktop, whatever the setting holds.
    fake.shell.opened.clear();
    // A file or script scheme, an empty value, an address without a host, or a host with a space
    // opens nothing.
    for (const char* site : {"file:///etc", "javascript:alert(1)//", "", "http://", "http://host name"}) {
        c().webSite = site;
        Press(7);
    }
    EXPECT_TRUE(fake.shell.opened.empty());
}

TEST_F(ButtonBar, TheExitButtonOpensAndClosesTheExitDialog) {
    Press(8);
    EXPECT_TRUE(c().exitDialog.Win().Visible());
    Press(8);
    EXPECT_FALSE(c().exitDialog.Win().Visible());
}

}  // namespace
}  // namespace zindle::testing

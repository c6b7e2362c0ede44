// The settlement: the score board's lines, the running values, the level names, the
// multiplier, and the failure that ends the client.
#include "game/settlement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/number_text.h"
#include "protocol/cp936.h"
#include "protocol/server_messages.h"
#include "support/table_fixture.h"

namespace zindle::testing {
namespace {

namespace ho = protocol::hand_over;
using Lines = std::vector<std::string>;

// Each test starts mid-hand, with every seat's starting cash text at 1000 coins, hand scores of
// 130, 90 and -5, and a multiplier text of "1".
class SettlementTest : public SeatedTable {
protected:
    void SetUp() override {
        SeatedTable::SetUp();
        for (int s = 0; s < 3; ++s) c().tableState.startCash[static_cast<std::size_t>(s)] = "1000金币";
        c().tableState.custom[0].score = 130;
        c().tableState.custom[1].score = 90;
        c().tableState.custom[2].score = -5;
        // A hand is under way, so the settlement has a hand to close.
        c().tableState.inHand = true;
        c().tableState.strWealthMutiple = "1";
    }
    // Settling is just dispatching the hand-over packet.
    void Settle(const protocol::Packet& p) { Dispatch(p); }
    // Sets the multiplier and its text together, since the settlement reads both.
    void SetMultiplier(int m) {
        c().tableState.isWealthMutiple = m;
        c().tableState.strWealthMutiple = std::to_string(m);
    }
};

TEST_F(SettlementTest, ACoinHandWritesEveryLineInOrder) {
    Settle(protocol::BuildHandOver(SampleHandOver()));
    // Seat 0's lines fill in the starting cash, the stake of 100, its hand score of 130, a line of
    // its own row, the game score and the final score; seat 2 leaves that row line blank.
    EXPECT_EQ(Board("State", 0).Lines(), (Lines{"初始：1000金币", "", "房间底金：100金币", "", "", "Kestrin得分：130",
                                                "", "   猜  胡", "", "游戏得分：30金币", "", "最终分：30金币"}));
    EXPECT_EQ(Board("State", 2).Lines(), (Lines{"初始：1000金币", "", "房间底金：100金币", "", "", "Kestrin得分：-5",
                                                "", "", "", "游戏得分：-20金币", "", "最终分：-20金币"}));
    // State 4 repeats seat 0's final-score line on its own.
    EXPECT_EQ(Board("State", 4).Lines(), Lines{"最终分：30金币"});
    // Seat 0 ended on +30 and is red; seat 1 ended on -10 and is green.
    EXPECT_EQ(Board("ID", 0).ForeColor(), platform::kRed);
    EXPECT_EQ(Board("ID", 1).ForeColor(), platform::kGreen);
    EXPECT_EQ(Board("ID", 1).Caption(), "bob的昵称");

    EXPECT_EQ(Fame("Num").Lines(), Lines{"1        "});
    // The row is seat 1's game score padded to ten characters: "-10" plus the two-character unit
    // is five, plus five spaces.
    EXPECT_EQ(Fame("Grade", 1).Lines(), Lines{"-10金币     "});
    EXPECT_EQ(Fame("sunScore", 2).Caption(), "-20");

    const auto& t = c().tableState;
    // 1030 is 1000 plus seat 0's +30, and seat 1's cash caption of 990 is 1000 - 10.
    EXPECT_EQ(t.Detail[0].ucoin, 1030);
    EXPECT_EQ(t.Detail[0].uwin, 5);
    EXPECT_EQ(t.Detail[1].ufail, 2) << "bob lost coins but his hand score was not negative";
    EXPECT_EQ(t.Detail[2].ufail, 3);
    EXPECT_EQ(t.Detail[2].uscore, 480);
    EXPECT_EQ(Table("Cash", 1).Caption(), "990金币");
    // The level labels come from the level numbers in the packet's rows, through LevelName.
    EXPECT_EQ(Table("Level", 0).Caption(), "第三级");
    EXPECT_EQ(Table("Level", 2).Caption(), "第五级");
    EXPECT_EQ(Table("Sysmsg", 0).Lines(), Lines{"请点击【继续】按钮继续游戏！"});
    EXPECT_EQ(Table("Sysmsg", 1).Lines(), Lines{"游戏将在15秒内开始"});
    // The start button is unlocked, and the hand-state flags are cleared, once the settlement
    // ends.
    EXPECT_FALSE(c().buttonLocked[windows::kStartButton]);
    EXPECT_FALSE(t.inHand);
    EXPECT_FALSE(t.settling);
    EXPECT_EQ(t.operTimer, 15);
    EXPECT_EQ(t.diJin, 100);

    // Shown, centred on the table and 30 pixels lower at the full scale.
    const auto& board = c().scoreBoard.Win();
    const auto& table = c().tableWindow.Win();
    EXPECT_TRUE(board.Visible());
    EXPECT_DOUBLE_EQ(board.Geom().top, table.Geom().top + (table.Geom().height - board.Geom().height) / 2 + 30);
}

TEST_F(SettlementTest, GoldBarsWithAMultiplierOfThreeAndALoss) {
    SetMultiplier(3);
    c().tableState.Detail[0].ucoin = 1000;
    c().tableState.Detail[0].uscore = 500;
    c().tableState.custom[0].score = -40;
    auto f = SampleHandOver();
    f.coins = false;
    // Seat 0's row has a subtotal of -1200 and a final of -1500; because coins is false, the
    // amounts are in gold bars.
    f.rows[0] = {kAliceBit, -1200, -1500, false, 3};
    Settle(protocol::BuildHandOver(f));

    const Lines& lines = Board("State", 0).Lines();
    const Lines own(lines.begin() + 7, lines.end());
    // The game score is -1200 × 3 = -3600; the final score of -1500 stands as received.
    EXPECT_EQ(own, (Lines{"", "", "", "小计:-1200金币", "财富加倍 ×3", "", "游戏得分：-3600金条", "",
                          "最终分：-1500金条"}));
    EXPECT_EQ(Board("State", 4).Lines(), Lines{"最终分：-1500金条"});
    const auto& d = c().tableState.Detail[0];
    // 1000 - 1500 would be -500, so the coins stop at 0.
    EXPECT_EQ(d.ucoin, 0) << "coins stop at 0";
    EXPECT_EQ(d.uscore, 1) << "points that would go negative become 1";
    EXPECT_EQ(d.uwin, 4);
    EXPECT_EQ(d.ufail, 3);
    // xiaoJi keeps the multiplied -3600, not the final score.
    EXPECT_EQ(c().tableState.xiaoJi[0], -3600);
    EXPECT_EQ(Table("Cash", 0).Caption(), "0金条");
}

TEST_F(SettlementTest, WithoutAMultiplierTheGameScoreStandsAsReceived) {
    // A multiplier of 0 means none: there is no subtotal line, and xiaoJi keeps seat 1's -10 as
    // received.
    c().tableState.isWealthMutiple = 0;
    c().tableState.strWealthMutiple = "1";
    Settle(protocol::BuildHandOver(SampleHandOver()));
    for (const auto& line : Board("State", 1).Lines()) EXPECT_EQ(line.find("小计"), std::string::npos) << line;
    EXPECT_EQ(c().tableState.xiaoJi[1], -10);
}

TEST_F(SettlementTest, FiveMissesOpenEverySeatsOwnLines) {
    auto f = SampleHandOver();
    f.endedByFiveMisses = true;
    f.rows[0].rightWinCall = false;
    Settle(protocol::BuildHandOver(f));
    for (int s = 0; s < 3; ++s) {
        ASSERT_GE(Board("State", s).Lines().size(), 8u);
        EXPECT_EQ(Board("State", s).Lines()[7], " 五轮未猜中,游戏结束") << s;
    }
}

TEST_F(SettlementTest, ALevelOutsideOneToFortyLeavesTheLabel) {
    // 0 and 41 lie just outside the named range; the label keeps its earlier caption, and nothing
    // fails.
    for (const int level : {0, 41}) {
        Table("Level", 1).SetCaption("第二级");
        auto f = SampleHandOver();
        f.rows[1].level = static_cast<std::uint8_t>(level);
        Settle(protocol::BuildHandOver(f));
        EXPECT_EQ(Table("Level", 1).Caption(), "第二级") << level;
        EXPECT_TRUE(fake.dialogs.shown.empty());
        EXPECT_FALSE(c().ended);
    }
}

TEST_F(SettlementTest, WhileMinimisedTheBoardIsFilledButNotShown) {
    // While minimised, the board's lines and the save file are still written; only showing the
    // board is skipped.
    c().tableWindow.Win().SetState(platform::WindowState::Minimised);
    Settle(protocol::BuildHandOver(SampleHandOver()));
    EXPECT_FALSE(c().scoreBoard.Win().Visible());
    EXPECT_FALSE(Board("State", 0).Lines().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "info.vq"));
}

// The stake is shown, not reckoned with: any 32-bit value reads as coins, and the hand
// settles, shows and is saved as any other.
TEST_F(SettlementTest, AStakeOfAnyThirtyTwoBitsSettlesTheHandAndShowsTheStake) {
    struct Case {
        std::uint32_t stake;
        const char* line;
    };
    int hands = 0;
    // 0x80000000 is 2147483648, one past the largest signed 32-bit value, and 0xFFFFFFFF is
    // 4294967295; both print as unsigned amounts.
    for (const Case& k : {Case{0x80000000u, "房间底金：2147483648金币"}, Case{0xFFFFFFFFu, "房间底金：4294967295金币"}}) {
        SCOPED_TRACE(k.line);
        auto f = SampleHandOver();
        f.stake = k.stake;
        // Each round reopens a hand and locks the start button, so the unlocking and the end of
        // the hand are seen in both rounds.
        c().tableState.inHand = true;
        c().buttonLocked[windows::kStartButton] = true;
        Settle(protocol::BuildHandOver(f));
        ++hands;
        EXPECT_FALSE(c().ended);
        EXPECT_TRUE(fake.dialogs.shown.empty());
        EXPECT_EQ(c().tableState.diJin, k.stake);
        const Lines& lines = Board("State", 1).Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], k.line);
        EXPECT_EQ(Board("State", 1).Lines().back(), "最终分：-10金币") << "the rows are settled";
        EXPECT_EQ(Board("State", 5).Lines(), Lines{"最终分：-10金币"});
        // juNum counts the hands settled in this test, 1 and then 2.
        EXPECT_EQ(c().tableState.juNum, hands);
        EXPECT_TRUE(c().scoreBoard.Win().Visible());
        EXPECT_FALSE(c().buttonLocked[windows::kStartButton]);
        EXPECT_FALSE(c().tableState.inHand);
        EXPECT_FALSE(c().tableState.settling);
        std::ifstream saved(folder / "info.vq", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        // The saved file holds the stake line as CP936 bytes.
        EXPECT_NE(text.find(protocol::Cp936().Encode(k.line)), std::string::npos) << "the hand is saved";
    }
}

TEST_F(SettlementTest, AMultiplierThatIsNoNumberFailsButNoneYetCountsAsOne) {
    // Joined while a hand was under way: no hand start of this run has fixed the
    // multiplier's text, and the hand settles as one without a multiplier.
    c().tableState.isWealthMutiple = 2;
    // Empty text with a multiplier of 2 settles as one, so seat 0's xiaoJi stays 30 rather than
    // 60.
    c().tableState.strWealthMutiple = "";
    Settle(protocol::BuildHandOver(SampleHandOver()));
    EXPECT_FALSE(c().ended);
    EXPECT_EQ(c().tableState.xiaoJi[0], 30);

    // Text that does not read as a number ends the client and shows exactly one dialog, whose
    // second field is the error text.
    c().tableState.strWealthMutiple = "2x";
    Settle(protocol::BuildHandOver(SampleHandOver()));
    EXPECT_TRUE(c().ended);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].second, "算分错误");
}

// Levels 1 to 40 are named, and anything outside gives an empty string, in line with the
// settlement case that leaves the level label unchanged.
TEST(LevelName, NamesOneToForty) {
    EXPECT_EQ(game::LevelName(1), "第一级");
    EXPECT_EQ(game::LevelName(10), "第十级");
    EXPECT_EQ(game::LevelName(21), "第二十一级");
    EXPECT_EQ(game::LevelName(40), "第四十级");
    EXPECT_EQ(game::LevelName(0), "");
    EXPECT_EQ(game::LevelName(41), "");
}

TEST(NumberText, PlainDecimalsAndPaddingByCharacters) {
    EXPECT_EQ(game::DecimalText(12345), "12345");
    EXPECT_EQ(game::DecimalText(-80), "-80");
    EXPECT_EQ(game::DecimalText(12.5), "12.5");
    // Whole doubles print with no decimal point, up to 2^53 = 9007199254740992.
    EXPECT_EQ(game::DecimalText(9007199254740992.0), "9007199254740992");
    // PadRight counts characters, not bytes: "-5金币" is four characters, so six spaces bring it to
    // ten, although its UTF-8 bytes already number eight. Text longer than the width is left
    // whole.
    EXPECT_EQ(game::PadRight("-5金币", 10), "-5金币      ");
    EXPECT_EQ(game::PadRight("12345678901", 10), "12345678901");
}

}  // namespace
}  // namespace zindle::testing

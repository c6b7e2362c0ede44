// The score board, the hall of fame and the player card on their window models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/table_fixture.h"
#include "game/player_card.h"
#include "game/score_window.h"

namespace zindle::testing {
namespace {

using platform::ControlEvent;
using platform::EventKind;
using Lines = std::vector<std::string>;

// Builds on the seated table from the support fixture, with a helper that builds control events
// and one that settles several hands in a row.
class ScoreWindowsTest : public SeatedTable {
protected:
    void SetUp() override {
        SeatedTable::SetUp();
        // Gives the multiplier a plain numeric text, so that hands settled here avoid the failure
        // that a non-numeric multiplier text brings in the settlement tests.
        c().tableState.strWealthMutiple = "1";
    }
    // Index -1 is for controls that are not in an array, such as "Picture" and "Num". Button 1
    // drags the board, and button 2 does not.
    static ControlEvent Event(EventKind kind, const std::string& control, int index = -1, int button = 1) {
        ControlEvent e;
        e.kind = kind;
        e.control = control;
        e.index = index;
        e.button = button;
        return e;
    }
    // Dispatches n sample hands and gives seat 1 a final and game score of -1 on the first, -2 on
    // the second and so on, so the hands can be told apart. After three hands seat 1's sum is -1 -
    // 2 - 3 = -6.
    void SettleHands(int n) {
        for (int i = 0; i < n; ++i) {
            auto f = SampleHandOver();
            f.rows[1].finalScore = -(i + 1);
            f.rows[1].game = -(i + 1);
            Dispatch(protocol::BuildHandOver(f));
        }
    }
};

// A width or height of 0 in a case means that side is not checked, as for the "Inf" label.
TEST_F(ScoreWindowsTest, WindowsKeepTheirDesignedPlaces) {
    struct Case {
        platform::Window* window;
        const char* control;
        int index;
        platform::Geometry geom;
    };
    const Case cases[] = {
        {&c().scoreBoard.Win(), "State", 1, {160, 104, 145, 206}},
        {&c().scoreBoard.Win(), "State", 6, {315, 331, 142, 86}},
        {&c().hallOfFame.Win(), "Grade", 2, {403, 96, 115, 226}},
        {&c().hallOfFame.Win(), "sunScore", 0, {144, 344, 113, 33}},
        {&c().playerCard.Win(), "Inf", 8, {128, 296, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.control) + std::to_string(k.index));
        const auto& g = k.window->At(k.control, k.index).Geom();
        EXPECT_DOUBLE_EQ(g.left, k.geom.left);
        EXPECT_DOUBLE_EQ(g.top, k.geom.top);
        if (k.geom.width > 0) {
            EXPECT_DOUBLE_EQ(g.width, k.geom.width);
        }
        if (k.geom.height > 0) {
            EXPECT_DOUBLE_EQ(g.height, k.geom.height);
        }
    }
    // The close pictures stay inside their windows' painted frames (6 pixels wide).
    for (auto* w : {&c().scoreBoard.Win(), &c().hallOfFame.Win()}) {
        // The close picture is index 1 of "Image1" on both windows. It must end at least 6 pixels
        // short of the window's width and start at least 6 pixels down.
        const auto& close = w->At("Image1", 1).Geom();
        EXPECT_LE(close.left + close.width, w->Geom().width - 6) << w->Name();
        EXPECT_GE(close.top, 6) << w->Name();
        EXPECT_FALSE(w->InTaskbar());
    }
    EXPECT_EQ(c().hallOfFame.Win().Caption(), "英雄榜");
    EXPECT_EQ(c().scoreBoard.Win().Caption(), "战绩板");
}

TEST_F(ScoreWindowsTest, TheHallOfFameNamesTheSeatsAndGrowsByAHand) {
    // Before any hand, both windows caption their "ID" labels with the seats' nicknames.
    EXPECT_EQ(Fame("ID", 2).Caption(), "carol的昵称");
    EXPECT_EQ(Board("ID", 2).Caption(), "carol的昵称") << "before the first hand the board names the seats too";
    SettleHands(3);
    // One row per settled hand, each hand number followed by eight spaces.
    EXPECT_EQ(Fame("Num").Lines(), (Lines{"1        ", "2        ", "3        "}));
    // Each list grows by the same one row per hand.
    EXPECT_EQ(Fame("Grade", 1).Lines().size(), 3u);
    // Seat 1's sum over the three hands, -1 - 2 - 3.
    EXPECT_EQ(Fame("sunScore", 1).Caption(), "-6");
    EXPECT_EQ(Fame("sunScore", 0).Caption(), "90");
}

TEST_F(ScoreWindowsTest, DoubleClickOnARowShowsThatHandInYellow) {
    SettleHands(2);
    // The board is hidden first, so that the double click can be seen to show it again.
    c().scoreBoard.Win().SetVisible(false);
    auto& num = Fame("Num");
    // Row 0 is the first of the two hands.
    num.SetListIndex(0);
    c().hallOfFame.Win().Raise(Event(EventKind::DblClick, "Num"));
    EXPECT_TRUE(c().scoreBoard.Win().Visible());
    // The board shows the selected hand's score, -1, not the latest -2. Seat 0's label, red after
    // a live settlement, is yellow when a past hand is shown.
    EXPECT_EQ(Board("State", 5).Lines(), Lines{"最终分：-1金币"}) << "hand 1, not the last one";
    EXPECT_EQ(Board("ID", 0).ForeColor(), platform::kYellow);

    // A double click on any list, not only on "Num", picks a hand by that list's selected row; row
    // 1 is the second hand.
    Fame("Grade", 2).SetListIndex(1);
    c().hallOfFame.Win().Raise(Event(EventKind::DblClick, "Grade", 2));
    EXPECT_EQ(Board("State", 5).Lines(), Lines{"最终分：-2金币"});
}

TEST_F(ScoreWindowsTest, AClickOnOneListSelectsTheSameRowInAll) {
    // Four hands, so that row 2 and a top index of 1 are both in range.
    SettleHands(4);
    auto& grade = Fame("Grade", 1);
    grade.SetListIndex(2);
    grade.SetTopIndex(1);
    // The click copies the clicked list's row and scroll position to every other list, keeping the
    // rows side by side.
    c().hallOfFame.Win().Raise(Event(EventKind::Click, "Grade", 1));
    for (auto* list : {&Fame("Num"), &Fame("Grade", 0), &Fame("Grade", 2)}) {
        EXPECT_EQ(list->ListIndex(), 2) << list->Name();
        EXPECT_EQ(list->TopIndex(), 1) << list->Name();
    }
}

TEST_F(ScoreWindowsTest, CloseDragAndAClickOnTheTable) {
    SettleHands(1);
    auto& board = c().scoreBoard.Win();
    ASSERT_TRUE(board.Visible());
    // Counted from here, so only the two presses below are measured.
    const auto moves = board.MoveRequests();
    board.Raise(Event(EventKind::MouseDown, "Picture"));
    EXPECT_EQ(board.MoveRequests(), moves + 1);
    board.Raise(Event(EventKind::MouseDown, "Picture", -1, 2));
    EXPECT_EQ(board.MoveRequests(), moves + 1) << "only the left button drags";
    // A click on the close picture hides the board.
    board.Raise(Event(EventKind::Click, "Image1", 1));
    EXPECT_FALSE(board.Visible());

    board.SetVisible(true);
    c().hallOfFame.Win().SetVisible(true);
    // With pump.inTable false, "Pic2" does nothing, but "Pic1" still hides both score windows.
    c().pump.inTable = false;
    c().tableWindow.Win().Raise(Event(EventKind::MouseDown, "Pic2"));
    EXPECT_TRUE(board.Visible()) << "the second picture does nothing away from a table";
    c().tableWindow.Win().Raise(Event(EventKind::MouseDown, "Pic1"));
    EXPECT_FALSE(board.Visible());
    EXPECT_FALSE(c().hallOfFame.Win().Visible());
}

TEST_F(ScoreWindowsTest, ThePlayerCardShowsBesideTheSeat) {
    auto& card = c().playerCard.Win();
    // Hovering seat 1's "Nid" label brings up the card for seat 1, with nine captions in "Inf" 0
    // to 8.
    c().tableWindow.Win().Raise(Event(EventKind::MouseMove, "Nid", 1));
    ASSERT_TRUE(card.Visible());
    const Lines expected = {"bob的昵称", "女", "杭州", "500", "100", "7", "1", "4", "2"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c().playerCard.Win().At("Inf", i).Caption(), expected[static_cast<std::size_t>(i)]);
    const auto& table = c().tableWindow.Win().Geom();
    // The card's top sits 11% of the table's height below the table's top.
    EXPECT_DOUBLE_EQ(card.Geom().top, table.top + 0.11 * table.height);

    // Up already: another seat does not move it; the table under the mouse puts it away.
    c().tableWindow.Win().Raise(Event(EventKind::MouseMove, "Tou", 2));
    // The card still names seat 1, because hovering seat 2 while the card was up left it as it
    // was.
    EXPECT_EQ(c().playerCard.Win().At("Inf", 0).Caption(), "bob的昵称");
    c().tableWindow.Win().Raise(Event(EventKind::MouseMove, "Pic1"));
    EXPECT_FALSE(card.Visible());

    // Seat 2 at the full scale: two thirds of the table's width and 120 pixels further.
    c().tableWindow.Win().Raise(Event(EventKind::MouseMove, "Level", 2));
    // The card's offset is two thirds of the table's width, truncated to whole fifteenths. For
    // example, a width of 100 gives 100 * 15 * 2 = 3000, then 3000 / 3 = 1000 and 1000 / 15 ≈
    // 66.67.
    const double twoThirds = static_cast<double>(static_cast<long long>(table.width * 15 * 2) / 3) / 15;
    EXPECT_DOUBLE_EQ(card.Geom().left, table.left + c().tableWindow.Win().At("Pic1").Geom().left + twoThirds + 120);
    // Hides the card, so the empty-seat check starts with no card up.
    c().tableWindow.Win().Raise(Event(EventKind::MouseMove, "Pic1"));

    // Clearing seat 1's nickname makes it an empty seat.
    c().tableState.Detail[1].unick.clear();
    c().tableWindow.Win().Raise(Event(EventKind::MouseMove, "Cash", 1));
    EXPECT_FALSE(card.Visible()) << "an empty seat has no card";
}

}  // namespace
}  // namespace zindle::testing

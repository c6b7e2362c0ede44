// The results history: info.vq holds the score board of every settled hand under the key
// names of its format, and puts any of them back on the board.
#include "game/results_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/ini_file.h"
#include "media/picture_ids.h"
#include "session/leave.h"
#include "support/child_process.h"
#include "support/table_fixture.h"

namespace zindle::testing {
namespace {

using Lines = std::vector<std::string>;

class ResultsFileTest : public SeatedTable {
protected:
    void SetUp() override {
        SeatedTable::SetUp();
        // A multiple of "1" and a start of 1000金币 for each of the three seats. Settled boards
        // therefore begin with "初始：1000金币".
        c().tableState.strWealthMutiple = "1";
        for (int s = 0; s < 3; ++s) c().tableState.startCash[static_cast<std::size_t>(s)] = "1000金币";
    }
    std::string FileText() {
        // Read as raw bytes so the exact key lines can be searched for.
        std::ifstream in(folder / "info.vq", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Key(int hand, const std::string& key) {
        media::ProfileFile ini;
        ini.SetINIFileName((folder / "info.vq").string());
        // Each hand's keys live in the section "juNum:" followed by the hand number.
        return ini.GetIniKey("juNum:" + std::to_string(hand), key);
    }
    // Each settled hand is saved under the next number: the first under 1, the second under 2.
    void Settle() { Dispatch(protocol::BuildHandOver(SampleHandOver())); }
};

TEST_F(ResultsFileTest, KeyNamesAreTheFilesFormat) {
    EXPECT_EQ(game::NameKey(0), "name( 0 )");
    EXPECT_EQ(game::PictureKey(2), "PicIndex( 2 )");
    EXPECT_EQ(game::CountKey(4), "count( 4 )");
    // The list index comes first and the line index second. Every number has a space inside each
    // parenthesis.
    EXPECT_EQ(game::LineKey(1, 5), "count( 1 )( 5 )");
    EXPECT_EQ(game::ColourKey(0), "count( 0 ) ForeColor");
}

TEST_F(ResultsFileTest, ASettledHandIsSavedUnderItsNumber) {
    Settle();
    const std::string text = FileText();
    EXPECT_NE(text.find("[juNum:1]"), std::string::npos);
    EXPECT_NE(text.find("count( 1 )( 5 )="), std::string::npos);
    EXPECT_NE(text.find("count( 0 ) ForeColor=0"), std::string::npos);
    EXPECT_EQ(Key(1, "name( 1 )"), "bob的昵称");
    EXPECT_EQ(Key(1, "PicIndex( 1 )"), "12") << "w3 is the third portrait of the second set";
    EXPECT_EQ(Key(1, "count( 0 )"), "12");
    EXPECT_EQ(Key(1, "count( 5 )"), "1");
    EXPECT_EQ(Key(1, "count( 5 )( 0 )"), "最终分：-10金币");
    // A saved value keeps its inner blanks but loses the blanks at either end.
    EXPECT_EQ(Key(1, "count( 0 )( 7 )"), "猜  胡") << "blanks around a value do not survive the file";

    Settle();
    EXPECT_EQ(Key(2, "count( 0 )"), "12");
}

TEST_F(ResultsFileTest, AHandComesBackOnTheBoardLineForLine) {
    Settle();  // hand 1: twelve lines in each seat's list, several of them empty
    auto& list = Board("State", 0);
    list.SetLines(Lines(20, "old"));
    Board("State", 0).SetForeColor(0x123456);
    Board("ID", 0).SetCaption("someone else");

    game::LoadResults(c(), 1);
    // Loading sets each list to its saved count, here cutting 20 lines down to 12.
    ASSERT_EQ(list.Lines().size(), 12u) << "a longer board shrinks to the saved count";
    EXPECT_EQ(list.Lines()[0], "初始：1000金币");
    EXPECT_EQ(list.Lines()[1], " ") << "an empty line comes back as one space";
    EXPECT_EQ(list.Lines()[11], "最终分：30金币");
    EXPECT_EQ(list.ForeColor(), platform::kBlack);
    EXPECT_EQ(Board("ID", 0).Caption(), "alice的昵称");
    // Every ID caption of the three seats is loaded as yellow, whatever colour it had before.
    for (int s = 0; s < 3; ++s) EXPECT_EQ(Board("ID", s).ForeColor(), platform::kYellow);
    EXPECT_EQ(Board("State", 6).Lines(), Lines{"最终分：-20金币"});

    // Fourteen saved lines over a board of twenty: exactly fourteen.
    list.SetLines(Lines(14, "kept"));
    // Saving must report success, because the round trip below depends on hand 7 existing.
    ASSERT_TRUE(game::SaveResults(c(), 7));
    list.SetLines(Lines(20, "over"));
    game::LoadResults(c(), 7);
    EXPECT_EQ(list.Lines(), Lines(14, "kept"));

    // A shorter board grows to the count.
    Board("State", 5).SetLines({});
    game::LoadResults(c(), 1);
    EXPECT_EQ(Board("State", 5).Lines(), Lines{"最终分：-10金币"});
}

TEST_F(ResultsFileTest, AMissingCountStopsTheReadingAtThatList) {
    media::ProfileFile ini;
    ini.SetINIFileName((folder / "info.vq").string());
    // Hand 4 gives counts for lists 0 and 1 but none for list 2. Reading stops there, so list 2
    // keeps "kept" and the colour of 255 is never applied.
    ASSERT_TRUE(ini.WriteIniKeys("juNum:4", {{"name( 0 )", "x"}, {"count( 0 )", "1"}, {"count( 0 )( 0 )", "a"},
                                             {"count( 1 )", "0"}, {"count( 0 ) ForeColor", "255"}}));
    Board("State", 2).SetLines({"kept"});
    game::LoadResults(c(), 4);
    EXPECT_EQ(Board("State", 0).Lines(), Lines{"a"});
    EXPECT_TRUE(Board("State", 1).Lines().empty());
    EXPECT_EQ(Board("State", 2).Lines(), Lines{"kept"});
    EXPECT_NE(Board("State", 0).ForeColor(), 0xFF0000u) << "the colours come after the lists";

    // Hand 0 has no section, so the board is left as it was.
    game::LoadResults(c(), 0);  // nothing
    EXPECT_EQ(Board("State", 0).Lines(), Lines{"a"});
}

TEST_F(ResultsFileTest, ColoursAreTheDesktopsNumbersAndPortraitsOnlyZeroToNineteen) {
    media::ProfileFile ini;
    ini.SetINIFileName((folder / "info.vq").string());
    ASSERT_TRUE(ini.WriteIniKeys("juNum:5", {{"PicIndex( 0 )", "20"}, {"PicIndex( 1 )", "-1"},
                                             {"PicIndex( 2 )", "19"}, {"count( 0 )", "0"}, {"count( 1 )", "0"},
                                             {"count( 2 )", "0"}, {"count( 4 )", "0"}, {"count( 5 )", "0"},
                                             {"count( 6 )", "0"}, {"count( 0 ) ForeColor", "255"}}));
    Board("Tou", 0).SetPicture(7);
    Board("Tou", 1).SetPicture(7);
    game::LoadResults(c(), 5);
    // PicIndex 20 and -1 are outside 0 to 19, so those portraits keep picture 7. PicIndex 19 is
    // shown.
    EXPECT_EQ(Board("Tou", 0).Picture(), 7);
    EXPECT_EQ(Board("Tou", 1).Picture(), 7);
    EXPECT_EQ(Board("Tou", 2).Picture(), media::PortraitPic(19));
    EXPECT_EQ(Board("State", 0).ForeColor(), 0xFF0000u) << "255 is red, blue in the high byte";
}

TEST_F(ResultsFileTest, AfterLeavingTheFirstHandIsHandOneAgainAndOlderHandsStay) {
    Settle();
    Settle();
    ASSERT_EQ(c().tableState.juNum, 2);
    // LeaveAndReset runs as an event, the way the client would run it. It clears the hand number
    // and the hall of fame's list, and hides its window.
    client::RunEvent(c(), [&] { session::LeaveAndReset(c()); });
    EXPECT_EQ(c().tableState.juNum, 0);
    EXPECT_TRUE(Fame("Num").Lines().empty());
    EXPECT_FALSE(c().hallOfFame.Win().Visible());

    // The seat bits are set again before the next hand is settled.
    for (int s = 0; s < 3; ++s) c().tableState.custom[static_cast<std::size_t>(s)].seatBit = kTableSeatBits[s];
    c().tableState.recordPlayers[0] = "new neighbour";
    Settle();
    EXPECT_EQ(c().tableState.juNum, 1);
    // Numbering restarts at 1, so hand 1 is overwritten by the new neighbour while hand 2 from
    // before the leave stays.
    EXPECT_EQ(Key(1, "name( 0 )"), "new neighbour");
    EXPECT_EQ(Key(2, "name( 0 )"), "alice的昵称");
}

// A long stay leaves a long file: a hand comes back from a couple of readings of it, not
// one a key (some sixty, each reading megabytes).
TEST_F(ResultsFileTest, AHandComesBackFromALongFileWithoutReadingItOnceAKey) {
    Settle();
    const std::string hand = FileText();  // the section of hand 1
    {
        std::ofstream out(folder / "info.vq", std::ios::binary | std::ios::app);
        for (int n = 2; n <= 3000; ++n) {
            std::string other = hand;
            // Only the first "juNum:1" is renamed: the section header of the copied text.
            other.replace(other.find("juNum:1"), 7, "juNum:" + std::to_string(n));
            out << other;
        }
    }
    auto& list = Board("State", 0);
    list.SetLines(Lines(20, "old"));
    // The fastest of three single-key readings serves as the unit, which keeps a slow run from
    // raising the bar.
    auto once = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Key(3000, "count( 0 )"), "12");
        once = std::min(once, std::chrono::steady_clock::now() - start);
    }
    const auto start = std::chrono::steady_clock::now();
    game::LoadResults(c(), 3000);
    const auto all = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(list.Lines().size(), 12u);
    EXPECT_EQ(list.Lines()[11], "最终分：30金币");
    // A hand needs some sixty keys. Loading it must cost less than ten single readings, which
    // fails if each key reads the file again.
    EXPECT_LT(all, 10 * once) << "the hand took " << std::chrono::duration<double>(all).count() << " s, one reading "
                              << std::chrono::duration<double>(once).count() << " s";
}

// info.vq as a link to /dev/zero once ended the client at its first settled hand: a results
// file that is no regular file is neither read nor replaced, and the hand settles as usual.
TEST_F(ResultsFileTest, AResultsFileThatIsNoRegularFileIsLeftAloneAndTheHandSettles) {
    const auto file = folder / "info.vq";
    std::filesystem::create_symlink("/dev/zero", file);
    // The child runs for at most 10 seconds with 1 GiB of memory. A read that never ends, or grows
    // without bound, ends the child instead of the test run.
    const auto outcome = RunInChild(
        [this] {
            Settle();
            // The exit codes tell apart a hand still settling (1) and a save that claimed to
            // succeed (2).
            if (c().tableState.settling) return 1;
            if (game::SaveResults(c(), 1)) return 2;
            game::LoadResults(c(), 1);
            return 0;
        },
        std::chrono::seconds(10), rlim_t{1} << 30);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << "1: the hand did not settle, 2: the save said it succeeded, 254 or -1: a fault";
    // The link itself must survive, still pointing at /dev/zero, so the file was never replaced.
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(std::filesystem::read_symlink(file), "/dev/zero");
}

}  // namespace
}  // namespace zindle::testing

// The chat window and the quick-phrase window: chat.ini, opening and closing, sending a
// phrase, the Alt+C latch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "chat/phrase_file.h"
#include "media/ini_file.h"
#include "support/chat_fixture.h"

namespace zindle::testing {
namespace {

using platform::EventKind;

// Adds helpers that raise events directly on the chat window (TalkWin) and the quick-phrase window
// (PhraseWin), beside the fixture's table helpers.
class ChatWindows : public ChatTable {
protected:
    platform::Window& TalkWin() { return c().chatWindow.Win(); }
    platform::Window& PhraseWin() { return c().phraseWindow.Win(); }
    // Selects the list row first when an index is given, so a click or double-click acts on that
    // phrase.
    void PhraseEvent(EventKind kind, const std::string& control, int listIndex = -1) {
        if (listIndex >= 0) c().phraseWindow.Win().At(control).SetListIndex(listIndex);
        platform::ControlEvent e;
        e.kind = kind;
        e.control = control;
        PhraseWin().Raise(e);
    }
    // Keys go to the chat window itself rather than the table, so the Alt+C latch there can be
    // checked apart from the table's.
    void TalkKey(int key) {
        platform::ControlEvent e;
        e.kind = EventKind::KeyDown;
        e.key = key;
        TalkWin().Raise(e);
    }
};

TEST_F(ChatWindows, ChatIniGivesEveryNumberUpToNumAMissingKeyAnEmptyPhrase) {
    // Phrase1 skips key 2 and pads key 3 with blanks; Phrase2 has a count that is not a number.
    WriteChatIni("[Phrase1]\r\nnum=3\r\n1=first\r\n3=  third  \r\n[Phrase2]\r\nnum=x\r\n1=never\r\n");
    Click("imgword1");
    // Keys 1 to num are read in order. The missing key 2 gives an empty line, and the blanks
    // around third are trimmed.
    EXPECT_EQ(c().phraseWindow.List(1).Lines(), (std::vector<std::string>{"first", "", "third"}));
    // num=x counts as 0, so key 1 is never read, yet the empty list still gets its hint.
    EXPECT_TRUE(c().phraseWindow.List(2).Lines().empty());
    EXPECT_EQ(c().phraseWindow.List(2).ToolTip(), "双击后发送你想说的话");

    struct Case {
        const char* value;
        int count;
    };
    // The count reads a leading number and rounds halves to the even neighbour (2.5 to 2, 3.5 to
    // 4). No number or a negative one gives 0, and a huge one stops at kMaxPhrases.
    const Case counts[] = {{"3", 3},   {"2.5", 2}, {"3.5", 4}, {"", 0},      {"abc", 0},
                           {"4 phrases", 4}, {"-2", 0}, {"100000", chat::kMaxPhrases}};
    for (const Case& k : counts) EXPECT_EQ(chat::PhraseCount(k.value), k.count) << '"' << k.value << '"';
    // A missing file gives two empty lists.
    const auto none = chat::ReadPhraseLists((folder / "no-such.ini").string());
    EXPECT_TRUE(none.first.empty() && none.second.empty());
}

// A chat.ini of some megabytes with num=255 in both lists: the phrases come from one reading
// of the file a list, not one a key (which held the window for seconds at the first phrase).
TEST_F(ChatWindows, AHugeChatIniIsReadOnceAList) {
    const std::string path = (folder / chat::kPhraseFileName).string();
    {
        std::ofstream out(path, std::ios::binary);
        const std::string filler = "; " + std::string(100, '-') + "\r\n";
        // 40,000 lines of 104 bytes each, about 4.16 MB, which every reading of the file must pass
        // over.
        for (int i = 0; i < 40000; ++i) out << filler;  // about 4 MB before the lists
        for (const char* section : {"Phrase1", "Phrase2"}) {
            out << "[" << section << "]\r\nnum=255\r\n";
            for (int i = 1; i <= 255; ++i) out << i << "=" << section << " phrase " << i << "\r\n";
        }
    }
    // What one reading of this file costs here (the fastest of three).
    media::ProfileFile ini;
    ini.SetINIFileName(path);
    // Starting at the largest duration lets the first timing become the minimum.
    auto once = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // A single key lookup costs one reading of the file; the fastest of three runs is kept.
        EXPECT_EQ(ini.GetIniKey("Phrase2", "255"), "Phrase2 phrase 255");
        once = std::min(once, std::chrono::steady_clock::now() - start);
    }
    const auto start = std::chrono::steady_clock::now();
    const chat::PhraseLists lists = chat::ReadPhraseLists(path);
    const auto all = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(lists.first.size(), 255u);
    ASSERT_EQ(lists.second.size(), 255u);
    EXPECT_EQ(lists.first[0], "Phrase1 phrase 1");
    EXPECT_EQ(lists.second[254], "Phrase2 phrase 255");
    // Reading key by key would take 510 readings (255 keys in each of 2 lists); both lists must
    // cost under ten.
    EXPECT_LT(all, 10 * once) << "both lists took " << std::chrono::duration<double>(all).count()
                              << " s, one reading " << std::chrono::duration<double>(once).count() << " s";
}

TEST_F(ChatWindows, TheWordButtonsShowSwitchAndHideTheLists) {
    WriteSampleChatIni();
    // The chat window starts open, so the first word button can show it giving way.
    TalkWin().SetVisible(true);
    Click("imgword1");
    EXPECT_TRUE(PhraseWin().Visible());
    EXPECT_FALSE(TalkWin().Visible()) << "the chat window makes way";
    EXPECT_TRUE(c().phraseWindow.List(1).Visible());
    EXPECT_FALSE(c().phraseWindow.List(2).Visible());
    EXPECT_TRUE(PhraseWin().TopMost());
    // The phrase window stays on top at an opacity of 235/255.
    EXPECT_NEAR(PhraseWin().Opacity(), 235.0 / 255.0, 1e-9);

    Click("imgword2");
    EXPECT_TRUE(PhraseWin().Visible());
    EXPECT_TRUE(c().phraseWindow.List(2).Visible());
    EXPECT_FALSE(c().phraseWindow.List(1).Visible());
    // Clicking the button of the list already shown hides the window; the same holds for list 1
    // below.
    Click("imgword2");
    EXPECT_FALSE(PhraseWin().Visible());

    Click("imgword1");
    Click("imgword1");
    EXPECT_FALSE(PhraseWin().Visible());

    // A click on the strip: the phrases go, the chat window comes; again: it goes.
    Click("imgword2");
    // After the strip click, Lbchat and bar button 1 (ChatWindow) each toggle the chat window.
    Click("Sysmsg", 1);
    EXPECT_FALSE(PhraseWin().Visible());
    EXPECT_TRUE(TalkWin().Visible());
    Click("Lbchat");
    EXPECT_FALSE(TalkWin().Visible());
    Click("AnNiu", 1);
    EXPECT_TRUE(TalkWin().Visible());

    // A press on the table puts both away; so does a new hand.
    TableEvent(EventKind::MouseDown, "Pic1");
    EXPECT_FALSE(TalkWin().Visible());
    // Reopens the chat window. The hand start then delivered for all three seats hides it again.
    Click("Sysmsg", 0);
    Deliver(protocol::BuildHandStart({{{kAliceBit, 0x23}, {kBobBit, 0x45}, {kCarolBit, 0x89}}}, 7));
    EXPECT_FALSE(TalkWin().Visible());
}

TEST_F(ChatWindows, BothWindowsStandOverTheLowerMiddleOfTheTable) {
    // Bar button 1 opens the window, which is placed from the table window's geometry.
    Click("AnNiu", 1);
    const auto& m = c().tableWindow.Win().Geom();
    const auto& g = TalkWin().Geom();
    EXPECT_DOUBLE_EQ(g.width, 330);
    EXPECT_DOUBLE_EQ(g.height, 170);
    // The window stands 1.45 of its heights (246.5 pixels) above the table's bottom edge.
    EXPECT_DOUBLE_EQ(g.top, m.top + m.height - 1.45 * 170);
    // Dividing the spare width by 2.3 instead of 2 sets the window left of centre. For example,
    // 470 spare pixels give an offset of about 204.3.
    EXPECT_DOUBLE_EQ(g.left, m.left + (m.width - 330) / 2.3);
    const auto& list = c().chatWindow.Win().At("Text1").Geom();
    EXPECT_DOUBLE_EQ(list.width, 312);
    EXPECT_DOUBLE_EQ(list.height, 144);
    // The list stands below the strip that closes the window, which it used to cover.
    const auto& strip = c().chatWindow.Win().At("Label1").Geom();
    EXPECT_LE(strip.top + strip.height, list.top);
    EXPECT_TRUE(c().chatWindow.Win().At("Text1").Visible());
    EXPECT_FALSE(TalkWin().InTaskbar());

    // The strip Label1 is shown first; the click then raised on it hides the window.
    c().chatWindow.Win().At("Label1").SetVisible(true);
    platform::ControlEvent close;
    close.kind = EventKind::Click;
    close.control = "Label1";
    TalkWin().Raise(close);
    EXPECT_FALSE(TalkWin().Visible());
}

TEST_F(ChatWindows, ADoubleClickSendsThePhraseWithItsListAndNumber) {
    WriteSampleChatIni();
    struct Case {
        const char* what;
        int target;  // 0: no private line; else the view seat clicked first
        std::uint8_t bobBit;
        std::uint8_t byte11;
        std::string text;
    };
    const Case cases[] = {
        {"to the table", 0, kBobBit, 0, std::string(kAliceNick) + "说道： 运气不错嘛！"},
        {"private, seat bit 4", 1, kBobBit, kBobBit, "运气不错嘛！"},
        {"private, seat bit 0", 1, 0, 0, std::string(kAliceNick) + "对" + kBobNick + "说 ：运气不错嘛！"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // As for typed lines, Bob's seat bit decides whether byte 11 names him or the text names
        // both players.
        c().tableState.custom[1].seatBit = k.bobBit;
        // Clicking Bob's head prepares the private target before the phrase list opens.
        if (k.target != 0) Click("Tou", k.target);
        Click("imgword2");
        // Row 1 of list 2 is its second phrase. A single click only shows that phrase in full as
        // the hint.
        PhraseEvent(EventKind::Click, "List2", 1);
        EXPECT_EQ(c().phraseWindow.List(2).ToolTip(), "运气不错嘛！") << "the hint shows the whole phrase";
        PhraseEvent(EventKind::DblClick, "List2", 1);
        const auto sent = SentChats();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][6], kAliceBit);
        // Byte 9 is the list, byte 15 is the phrase's 1-based number, and byte 13 is 97 for list
        // 2.
        EXPECT_EQ(sent[0][9], 2);
        EXPECT_EQ(sent[0][11], k.byte11);
        EXPECT_EQ(sent[0][13], 97);
        EXPECT_EQ(sent[0][15], 2);
        EXPECT_EQ(TextOf(sent[0]), k.text);
        // A sent phrase closes the phrase window and clears both the box and the private prefix.
        EXPECT_FALSE(PhraseWin().Visible());
        EXPECT_EQ(Table("Chat").Text(), "");
        EXPECT_EQ(c().privatePrefix, "");
    }
    // No cool-down for phrases, and a list-1 phrase has no 97.
    Click("imgword1");
    // This phrase is sent straight after the last one, with no waiting.
    PhraseEvent(EventKind::DblClick, "List1", 0);
    const auto sent = SentChats();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][9], 1);
    EXPECT_EQ(sent[0][13], 0);
    EXPECT_EQ(sent[0][15], 1);
}

TEST_F(ChatWindows, AltAndCCloseTheChatWindowFromItsListAndOpenItFromTheTable) {
    // These are the Windows virtual-key codes for Alt, C and X.
    constexpr int kAlt = 18, kC = 67, kX = 88;
    // On the table, C followed by Alt opens the chat window.
    TableEvent(EventKind::KeyDown, "", -1, kC);
    TableEvent(EventKind::KeyDown, "", -1, kAlt);
    EXPECT_TRUE(TalkWin().Visible()) << "C then Alt on the table";

    TalkKey(kAlt);
    // X breaks the pair, so the Alt before it is forgotten and the following C waits alone.
    TalkKey(kX);
    TalkKey(kC);
    EXPECT_TRUE(TalkWin().Visible()) << "another key between clears the latch";
    TalkKey(kAlt);
    EXPECT_FALSE(TalkWin().Visible()) << "C (kept) then Alt";

    // Back on the table, Alt twice and then C opens the closed window again.
    TableEvent(EventKind::KeyDown, "", -1, kAlt);
    TableEvent(EventKind::KeyDown, "", -1, kAlt);
    TableEvent(EventKind::KeyDown, "", -1, kC);
    EXPECT_TRUE(TalkWin().Visible());
}

}  // namespace
}  // namespace zindle::testing

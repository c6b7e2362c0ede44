// The chat box: Enter and its cool-down, the private line, the send button, the history's
// limit.
#include <gtest/gtest.h>

#include "support/chat_fixture.h"

namespace zindle::testing {
namespace {

using platform::EventKind;

// Runs on the ChatTable fixture, whose helpers type into the table's chat box, press keys, advance
// the clock and return the chat packets sent since the last call.
class ChatInput : public ChatTable {};

TEST_F(ChatInput, EnterSendsAtMostOnceIn800MsAndATooEarlyLineIsLostWithANotice) {
    struct Case {
        const char* what;
        const char* first;  // typed before the first Enter ("" = an empty box)
        int laterMs;
        const char* second;
        bool secondSent;
        bool notice;
    };
    // The third case shows that an Enter on an empty box sends nothing but still starts the 800 ms
    // cool-down. The fourth shows that an empty Enter inside the cool-down gives no notice.
    const Case cases[] = {
        {"500 ms after a send", "one", 500, "two", false, true},
        {"900 ms after a send", "one", 900, "two", true, false},
        {"300 ms after an Enter on an empty box", "", 300, "two", false, true},
        {"an empty box inside the cool-down", "one", 300, "", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // 1000 ms is longer than the 800 ms cool-down, so each case starts free of the one before.
        Ms(1000);  // the previous case's cool-down is over
        c().chatWindow.Win().At("Text1").Clear();
        // Drains packets left over from earlier, so the counts below see only this case's sends.
        SentChats();

        Type(k.first);
        Enter();
        EXPECT_EQ(SentChats().size(), std::string(k.first).empty() ? 0u : 1u);
        Ms(k.laterMs);
        Type(k.second);
        Enter();
        EXPECT_EQ(SentChats().size(), k.secondSent ? 1u : 0u);
        EXPECT_EQ(Table("Chat").Text(), "") << "the typed text goes either way";
        if (k.notice) {
            ASSERT_EQ(History().size(), 1u);
            EXPECT_EQ(History().back(), "（发送消息太快！）");
            EXPECT_EQ(c().chatWindow.Win().At("Text1").TopIndex(), 0);
        } else {
            EXPECT_TRUE(History().empty());
        }
    }
}

TEST_F(ChatInput, APublicLineNamesTheSpeakerAndCarriesNoPhraseOrTarget) {
    Type("hello 大家");
    Enter();
    const auto sent = SentChats();
    ASSERT_EQ(sent.size(), 1u);
    const auto& p = sent[0];
    // Byte 6 carries the speaker's seat bit. The target byte 11 and the phrase bytes 9, 13 and 15
    // stay zero, and the text starts with the speaker's nick.
    EXPECT_EQ(p[3], 19);
    EXPECT_EQ(p[6], kAliceBit);
    for (int i : {9, 11, 13, 15}) EXPECT_EQ(p[static_cast<std::size_t>(i)], 0) << "byte " << i;
    EXPECT_EQ(TextOf(p), std::string(kAliceNick) + "说道： hello 大家");
    EXPECT_EQ(protocol::MsgLengthOf(p), 0u);
}

TEST_F(ChatInput, APrivateLineGoesToTheSeatBitOrWithTheNamesInTheTextWhenThereIsNone) {
    struct Case {
        const char* what;
        std::uint8_t bobBit;
        std::uint8_t byte11;
        std::string text;
    };
    const Case cases[] = {
        {"seat bit 4", kBobBit, kBobBit, "psst"},
        {"seat bit 0", 0, 0, std::string(kAliceNick) + "对" + kBobNick + "说 ：psst"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // With a seat bit, byte 11 carries it and the text is only what follows the prefix. With
        // bit 0 no seat can be named, so the text names both speaker and listener.
        c().tableState.custom[1].seatBit = k.bobBit;
        Ms(1000);
        Click("Tou", 1);
        const std::string prefix = std::string("你对") + kBobNick + "说 ：";
        EXPECT_EQ(Table("Chat").Text(), prefix);
        // The box already holds the prefix 你对<nick>说 ：, so the line sent is that prefix plus psst.
        Type(Table("Chat").Text() + "psst");
        Enter();
        const auto sent = SentChats();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][11], k.byte11);
        EXPECT_EQ(TextOf(sent[0]), k.text);
        EXPECT_EQ(c().privatePrefix, "") << "a line sent clears the prefix";
        EXPECT_EQ(c().privateTarget, k.bobBit) << "the target stays";
    }
}

TEST_F(ChatInput, ASecondHeadReplacesThePrefixAndKeepsWhatWasTyped) {
    const auto focusBefore = Table("Chat").FocusRequests();
    Click("Tou", 1);
    EXPECT_GT(Table("Chat").FocusRequests(), focusBefore) << "the box takes the keyboard";
    Type(Table("Chat").Text() + "see you");
    // Carol's prefix replaces Bob's, and the text typed after it is kept.
    Click("Tou", 2);
    EXPECT_EQ(Table("Chat").Text(), std::string("你对") + kCarolNick + "说 ：see you");
    EXPECT_EQ(c().privateTarget, kCarolBit);

    // Clicks that prepare nothing: the own head, an empty seat, away from the table.
    Click("Tou", 0);
    EXPECT_EQ(c().privateTarget, kCarolBit);
    // An empty nick marks an empty seat, and clicking its head leaves Carol as the target.
    c().tableState.Detail[1].unick.clear();
    Click("Tou", 1);
    EXPECT_EQ(c().privateTarget, kCarolBit);
}

TEST_F(ChatInput, APrefixAloneIsNotSentAndStaysPrepared) {
    // A tail of nothing or only blanks after the prefix counts as no line.
    for (const char* tail : {"", "   "}) {
        // An Enter starts the cool-down even when nothing is sent, so each try waits it out first.
        Ms(1000);
        Click("Tou", 1);
        Type(Table("Chat").Text() + tail);
        const std::string prefix = c().privatePrefix;
        Enter();
        EXPECT_TRUE(SentChats().empty());
        EXPECT_EQ(Table("Chat").Text(), "");
        EXPECT_EQ(c().privatePrefix, prefix);
    }
    Ms(1000);
    Type("   ");
    // Without a prefix, a line of blanks is still not sent.
    c().privatePrefix.clear();
    Enter();
    EXPECT_TRUE(SentChats().empty()) << "a line of blanks";
}

TEST_F(ChatInput, TheSendButtonWorksOnlyAtTheTableButThereEvenInTheCoolDownAndForASpectator) {
    Type("first");
    Enter();
    ASSERT_EQ(SentChats().size(), 1u);
    // The first Enter has just sent, so the button below goes out inside the cool-down and while
    // watching as a spectator.
    c().launch.spectatorMode = true;
    Type("by button");
    Click("AnNiu", 0);
    const auto sent = SentChats();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TextOf(sent[0]), std::string(kAliceNick) + "说道： by button");

    Ms(1000);
    Type("spectator's Enter");
    // Unlike the button, Enter sends nothing for a spectator, even after the cool-down.
    Enter();
    EXPECT_TRUE(SentChats().empty());

    // Away from the table the button sends nothing and leaves the typed text in the box.
    c().pump.inTable = false;
    Type("away");
    Click("AnNiu", 0);
    EXPECT_TRUE(SentChats().empty());
    EXPECT_EQ(Table("Chat").Text(), "away");
}

TEST_F(ChatInput, AKeyInTheChatBoxEmptiesAHistoryOfMoreThanAHundredLines) {
    auto& history = c().chatWindow.Win().At("Text1");
    for (int i = 0; i < 100; ++i) history.AddLine("line");
    // At exactly 100 lines, a key leaves the history as it is.
    Key('A');
    EXPECT_EQ(history.Lines().size(), 100u);
    history.AddLine("line 101");
    Key(16);  // Shift types nothing
    EXPECT_EQ(history.Lines().size(), 101u);
    // Past 100 lines, a key that types a character empties the history; the Shift above did not.
    Key('A');
    EXPECT_TRUE(history.Lines().empty());
}

}  // namespace
}  // namespace zindle::testing

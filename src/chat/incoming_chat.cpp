/*
 * Puts incoming chat lines on the screen. A system line goes unchanged to the wrapped history,
 * which is scrolled to its end, and to the strip. A player's line may first raise a bubble at the
 * speaker's seat for a quick phrase. Its names are then composed, the own nick is turned into 你,
 * and the word filter is applied. The whole line goes to the history and a cut-down copy to the
 * strip.
 */
#include "chat/incoming_chat.h"

#include "chat/chat_input.h"
#include "chat/chat_window.h"
#include "chat/phrase_window.h"
#include "chat/speech_bubble.h"
#include "chat/status_strip.h"
#include "chat/word_filter.h"
#include "chat/wrapped_line.h"
#include "client/client.h"
#include "protocol/cp936.h"

namespace zindle::chat {

namespace {

constexpr const char* kYou = "你";
constexpr const char* kTo = "对";

const std::string& NickOf(client::Client& c, int seat) { return c.tableState.Detail[static_cast<std::size_t>(seat)].unick; }

void ToHistory(client::Client& c, const std::string& line) {
    AddWrappedLine(History(c), line, kHistoryWidth);
    ScrollHistoryToEnd(c);
}

std::string FirstChars(const std::string& text, std::size_t n) {
    std::u32string chars = protocol::Utf8ToCodePoints(text);
    // Counting is in code points, so a cut never splits a multi-byte UTF-8 character; a text no
    // longer than n comes back as it is.
    if (chars.size() <= n) return text;
    chars.resize(n);
    return protocol::CodePointsToUtf8(chars);
}

// The receiver shows its own copy of the phrase, only while the table is in view and the
// bubble switch of the sound settings is on; the line goes to the history either way.
void ShowBubble(client::Client& c, const IncomingLine& in) {
    if (!c.thirdSwitch) return;
    if (in.phraseList != 1 && in.phraseList != 2) return;
    // Phrase numbers count from 1 and entries from 0; a number with no entry gives an empty phrase
    // and no bubble.
    const std::string phrase = PhraseEntry(c, in.phraseList, in.phraseNumber - 1);
    if (phrase.empty() || c.tableWindow.Win().State() != platform::WindowState::Normal) return;
    EnsureBubble(c, in.speaker);
    auto& b = c.speakBoxes[static_cast<std::size_t>(in.speaker)];
    // Only a bubble whose window has been shaped is shown.
    if (!b.open) return;
    b.Win().SetVisible(true);
    ShowMe(c, b, in.speaker, phrase, kPhraseFade);
}

}  // namespace

std::string WithOwnNickAsYou(const std::string& line, const std::string& ownNick) {
    if (ownNick.empty()) return line;
    std::string out;
    std::size_t from = 0;
    // The search resumes after each replaced nick, so with nick "Ab" the line "AbAb" becomes 你你,
    // and no inserted 你 is searched again.
    for (std::size_t at = line.find(ownNick); at != std::string::npos; at = line.find(ownNick, from)) {
        out.append(line, from, at - from);
        out += kYou;
        from = at + ownNick.size();
    }
    out.append(line, from, std::string::npos);
    return out;
}

void ShowSystemLine(client::Client& c, const std::string& text) {
    ToHistory(c, text);
    PushStripLine(c, text);
}

void ShowPlayerLine(client::Client& c, const IncomingLine& in) {
    ShowBubble(c, in);

    const std::string& own = NickOf(c, 0);
    std::string line;
    if (in.target) {
        // A private line reads speaker, 对, addressee, the said mark, then the text, e.g. "A对B说道：
        // hi".
        line = NickOf(c, in.speaker) + kTo + NickOf(c, *in.target) + kSaidMark + in.text;
        if (in.speaker == 0) line = WithOwnNickAsYou(line, own);
        // When the own seat is both speaker and addressee, both tests run; the second finds
        // nothing left to replace.
        if (*in.target == 0) line = WithOwnNickAsYou(line, own);
    } else {
        // A table line is shown as its text stands; only the own seat's line has the nick turned
        // into 你.
        line = in.text;
        if (in.speaker == 0) line = WithOwnNickAsYou(line, own);
    }
    // Filtering comes after composition, so the names are filtered as well as the text.
    line = FiltChat(std::move(line));
    ToHistory(c, line);
    PushStripLine(c, FirstChars(line, kStripChars));
}

}  // namespace zindle::chat

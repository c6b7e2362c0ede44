// libFuzzer target: chat relay texts through the incoming-chat path.
//
// A client on the fake platform (built once per process, fuzz/common/client_rig.h) sits at
// a table of three players whose nicks the setup picks (the local one possibly empty, or
// one that a banned word or the other nicks contain), with two quick-phrase lists, and
// gets relay packets: system lines, players' lines to everybody or to one seat, quick
// phrases with any list and number, seat bytes of every value, chat codes and the lengths
// the dispatcher drops, texts of arbitrary code page 936 bytes (broken pairs, a lead byte
// at the last place) with the table window shown or minimised.
//
// For every line shown the client must keep the history and the strip consistent: the
// lines added to the history are the line wrapped (joined again, without the blank that
// starts each continuation, they give the line back; none is much wider than the history),
// the strip's newer line is the line (a player's line cut to its first 45 characters) and
// its older line is the one that was newer before, every text is well-formed UTF-8, and a
// quick phrase of a list entry that exists shows its bubble exactly when the table is in
// view. A chat code or a dropped length changes nothing at all.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chat/chat_window.h"
#include "chat/phrase_window.h"
#include "chat/status_strip.h"
#include "chat/wrapped_line.h"
#include "client/client.h"
#include "client/state_dump.h"
#include "common/client_rig.h"
#include "common/json_check.h"
#include "common/table_mark.h"
#include "common/table_steps.h"
#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "protocol/packet.h"
#include "protocol/server_messages.h"

namespace {

namespace protocol = zindle::protocol;
namespace cr = zindle::protocol::chat_relay;
using zindle::client::Client;
using zindle::fuzz::Check;
using zindle::fuzz::ClientRig;

constexpr const char* kLine = "alice$secret$127.0.0.1$4000$杭州$0$$0$$$1$Lobby T$My Table$$$";

// The local player's seat bit by setup bits 0-1.
constexpr std::array<std::uint8_t, 4> kOwnSeats{1, 2, 4, 2};
// Per record: the packet's fields, then the text's length and its bytes.
constexpr std::size_t kRecordHead = 6;
constexpr std::size_t kMaxRecords = 24;
// The history's width, and how far a piece may reach beyond it: the piece that closes
// when the width is reached takes that character along, and a double-byte one counts 2.
constexpr int kWidthSlack = 4;

const std::vector<std::string> kPhrases1{"你好！", "快点吧，等得花儿都谢了", "", "Good game"};
const std::vector<std::string> kPhrases2{"再见", "不要走，决战到天亮"};

// Hundreds of checks per input read the same few lines; those that read the state dump are
// the costly ones and run now and then (and on the first input of a process).
constexpr unsigned kDeepCheckEvery = 8;
constexpr unsigned kResetCheckEvery = 256;

ClientRig& Rig() {
    static ClientRig rig(zindle::fuzz::RigOptions{kLine});
    return rig;
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& s, std::size_t n) {
    std::u32string chars = protocol::Utf8ToCodePoints(s);
    if (chars.size() > n) chars.resize(n);
    return protocol::CodePointsToUtf8(chars);
}

int Width(const std::string& s) {
    int w = 0;
    for (const char32_t ch : protocol::Utf8ToCodePoints(s)) w += zindle::chat::HalfWidthUnits(ch);
    return w;
}

// The strip's lines, older first; "" for an empty box.
std::array<std::string, 2> Strip(Client& c) {
    std::array<std::string, 2> out;
    for (int i = 0; i < 2; ++i) {
        const auto& lines = c.tableWindow.Win().At("Sysmsg", i).Lines();
        Check(lines.size() <= 1, "a strip box holds at most one line");
        if (!lines.empty()) out[static_cast<std::size_t>(i)] = lines.front();
    }
    return out;
}

struct Setup {
    std::uint8_t ownSeat = 1;
    bool minimised = false;
    int nicks = 0;  // which set of nicks the players carry
};

Setup ReadSetup(std::uint8_t b) { return {kOwnSeats[b & 0x03], (b & 0x04) != 0, (b >> 3) & 0x03}; }

void Prepare(ClientRig& r, const Setup& s) {
    zindle::fuzz::ConnectAgain(r);
    zindle::fuzz::LogIn(r);
    zindle::fuzz::AcceptLogin(r);
    zindle::fuzz::SeatThreePlayers(r, s.ownSeat);
    auto& c = r.c();
    // Nicks that the replacement of the own one and the filter can meet: the usual ones,
    // an empty own nick, an own nick inside the others', one that is a single character.
    static const std::array<std::array<const char*, 3>, 4> kNickSets{{
        {"alice昵称", "bob昵称", "carol昵称"},
        {"", "bob", "carol"},
        {"al", "alal", "xalx"},
        {"你", "对", "说道"},
    }};
    for (std::size_t v = 0; v < 3; ++v) c.tableState.Detail[v].unick = kNickSets[static_cast<std::size_t>(s.nicks)][v];
    zindle::chat::LoadPhraseWindow(c);
    c.phraseWindow.List(1).SetLines(kPhrases1);
    c.phraseWindow.List(2).SetLines(kPhrases2);
    if (s.minimised) c.tableWindow.Win().SetState(zindle::platform::WindowState::Minimised);
}

// The packet of one record.
protocol::Packet Relay(std::span<const std::uint8_t> head, std::span<const std::uint8_t> text) {
    protocol::Packet p{};
    p[protocol::kCommandOffset] = protocol::cmd::ChatRelay;
    p[cr::kSpeaker] = head[1];
    p[cr::kPhraseList] = head[2] & 0x03;
    p[cr::kTarget] = head[3];
    p[cr::kPhraseNumber] = head[4] & 0x07;
    std::copy_n(text.begin(), std::min(text.size(), protocol::kPacketSize - cr::kText), p.begin() + cr::kText);
    std::uint32_t length = 0;
    switch (head[0] & 0x07) {
        case 0: length = cr::kChatCodeMarker; break;
        case 1: length = cr::kNotChat272; break;
        case 2: length = cr::kNotChat260; break;
        default: length = static_cast<std::uint32_t>(text.size()); break;
    }
    protocol::SetMsgLength(p, length);
    return p;
}

bool SeatByteValid(std::uint8_t b) {
    const int bit = b & 0x0F;
    return bit == 1 || bit == 2 || bit == 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Setup setup = ReadSetup(data[0]);
    ClientRig& r = Rig();
    Prepare(r, setup);
    Client& c = r.c();
    static unsigned inputs = 0;
    const bool deep = ClientRig::CheckEveryReset() || inputs++ % kDeepCheckEvery == 0;

    const std::span<const std::uint8_t> input(data + 1, size - 1);
    std::size_t at = 0;
    for (std::size_t n = 0; n < kMaxRecords && at + kRecordHead <= input.size() && !c.ended; ++n) {
        const auto head = input.subspan(at, kRecordHead);
        at += kRecordHead;
        const std::size_t take = std::min<std::size_t>(head[5], input.size() - at);
        const auto text = input.subspan(at, take);
        at += take;
        const protocol::Packet p = Relay(head, text);
        const std::uint32_t length = protocol::MsgLengthOf(p);
        const bool dropped = length == cr::kChatCodeMarker || length == cr::kNotChat272 || length == cr::kNotChat260;
        const bool system = (p[cr::kSpeaker] & 0x0F) == 0;
        const bool valid = system || (SeatByteValid(p[cr::kSpeaker]) && (p[cr::kTarget] == 0 || SeatByteValid(p[cr::kTarget])));

        auto& history = zindle::chat::History(c);
        const std::size_t linesBefore = history.Lines().size();
        const auto stripBefore = Strip(c);
        std::array<bool, 3> bubblesBefore{};
        for (std::size_t v = 0; v < 3; ++v) bubblesBefore[v] = c.speakBoxes[v].open && c.speakBoxes[v].Win().Visible();
        const bool unchanged = deep && (dropped || !valid);
        const zindle::fuzz::TableMark before = unchanged ? zindle::fuzz::MarkOf(c) : zindle::fuzz::TableMark{};

        r.Dispatch(p);
        Check(!c.ended, "a chat line never ends the program");
        if (dropped || !valid) {
            if (unchanged) Check(zindle::fuzz::MarkOf(c) == before, "a chat code, a dropped length or a seat out of range changes nothing");
            continue;
        }

        // What the line became: the history's new lines joined again.
        const auto& lines = history.Lines();
        Check(lines.size() >= linesBefore, "history lines are only added");
        std::string line;
        for (std::size_t i = linesBefore; i < lines.size(); ++i) {
            const std::string& piece = lines[i];
            Check(IsUtf8(piece), "history lines are UTF-8");
            Check(Width(piece) <= zindle::chat::kHistoryWidth + kWidthSlack, "history lines keep to the width");
            if (i == linesBefore) {
                line = piece;
            } else {
                Check(!piece.empty() && piece[0] == ' ', "a continuation line starts with a blank");
                line += piece.substr(1);
            }
        }
        const auto strip = Strip(c);
        if (line.empty()) {
            // Nothing to show (an empty text, or a line the filter emptied): the history
            // has no new line; the strip may show the empty line.
            Check(lines.size() == linesBefore, "an empty line adds no history line");
        } else {
            const std::string shown = system ? line : FirstChars(line, zindle::chat::kStripChars);
            const bool hadNewer = !stripBefore[1].empty();
            // The history ends the line at a NUL character (a lead byte with a 0 after it
            // decodes to one); the strip keeps it, so it is compared up to there.
            const auto upToNul = [](const std::string& t) { return t.substr(0, t.find('\0')); };
            Check(upToNul(strip[1]) == shown ||
                      (!hadNewer && upToNul(strip[0]) == shown && stripBefore[0].empty()),
                  "the strip shows the line as its newer line");
            if (hadNewer) Check(strip[0] == stripBefore[1], "the strip's older line is the one that was newer");
        }
        // A quick phrase of an entry that exists shows its bubble while the table is in view.
        const int list = p[cr::kPhraseList];
        if (!system && (list == 1 || list == 2)) {
            const auto& phrases = list == 1 ? kPhrases1 : kPhrases2;
            const int index = p[cr::kPhraseNumber] - 1;
            const bool exists = index >= 0 && index < static_cast<int>(phrases.size()) &&
                                !phrases[static_cast<std::size_t>(index)].empty();
            const int seatBits = p[cr::kSpeaker] & 0x0F;
            const int own = c.tableState.custom[0].seatBit;
            const auto bitIndex = [](int bit) { return bit == 1 ? 0 : bit == 2 ? 1 : 2; };
            const auto v = static_cast<std::size_t>((bitIndex(seatBits) - bitIndex(own) + 3) % 3);
            const bool inView = c.tableWindow.Win().State() == zindle::platform::WindowState::Normal;
            const bool shown = c.speakBoxes[v].open && c.speakBoxes[v].Win().Visible();
            if (exists && inView) Check(shown, "a quick phrase shows its bubble at the speaker's seat");
            if (!inView || !exists) Check(shown == bubblesBefore[v], "no bubble without a phrase or out of view");
        }
        r.Tick(head[4] >> 5);
    }
    if (deep) Check(zindle::fuzz::IsJson(zindle::client::StateDumpJson(c)), "the state dump is JSON");

    const bool check = r.CheckDue(kResetCheckEvery);
    r.Reset();
    if (check) {
        r.CheckSameAsFresh("the table of setup " + std::to_string(data[0] & 0x1F), [&setup](ClientRig& x) {
            Prepare(x, setup);
            x.Tick(20);
        });
    }
    return 0;
}

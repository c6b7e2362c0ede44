// libFuzzer target: the client's message handlers on packets of every server command
// with arbitrary payloads.
//
// Each input builds a client on the fake platform, brings it to a table (from a bare
// start-up to a dealt hand), then hands it a short sequence of packets, each either
// dispatched at once, the way a pump tick does, or fed to the socket for the pump to
// find; pump ticks and the fake clock run between them, so the animations, countdowns
// and waits run too. A client that ends the program is a proper outcome; anything else
// must be survived without sanitizer reports, uncaught exceptions or endless waits.
//
// Besides surviving, the handlers must keep the table consistent (seat bits one-hot or
// unassigned, at most three players, the tray's count in range), and a packet that
// carries a seat bit, tile code or count out of range must leave the table and its
// windows exactly as they were: the handler ignores it rather than guessing. Chat lines
// reach the chat display with whatever text bytes they carry (invalid code page 936
// pairs, no terminator before the field's end), and quick-phrase numbers reach the
// speech bubbles, whose fades run on the same clock.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>  // mkdtemp

#include "client/client.h"
#include "client/state_dump.h"
#include "dispatch_input.h"
#include "media/background_ids.h"
#include "media/gif/gif_encoder.h"
#include "messages/dispatcher.h"
#include "session/startup.h"
#include "protocol/builders.h"
#include "protocol/server_messages.h"
#include "support/fake_platform.h"

namespace {

namespace fs = std::filesystem;
namespace fz = zindle::fuzz::dispatch;
namespace protocol = zindle::protocol;
namespace cmd = zindle::protocol::cmd;
using zindle::client::Client;
using zindle::testing::FakePlatform;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "dispatch_fuzzer: check failed: %s\n", what);
    std::abort();
}

// ZINDLE_DISPATCH_TRACE=1 writes each packet and the table after it to standard error,
// for reading what a failing input did.
bool Tracing() {
    static const bool on = std::getenv("ZINDLE_DISPATCH_TRACE") != nullptr;
    return on;
}

constexpr const char* kLine = "alice$secret$127.0.0.1$4000$杭州$0$$0$$$1$Lobby T$My Table$$$";
constexpr const char* kSpectatorLine = "alice$secret$127.0.0.1$4000$杭州$0$$0$$$1$Lobby T$My Table$$$123456";
constexpr int kTickMs = 50;

// The animations the handlers load: the deal, the call outcomes, the pass and the turn
// marker. Two frames each, so that playing them runs a timer on the fake clock.
constexpr int kAnimations[] = {142, 143, 144, 145, 147, 149, 156};

const std::vector<std::uint8_t>& Animation() {
    static const std::vector<std::uint8_t> gif = [] {
        zindle::media::gif::EncodeOptions o;
        o.loops = 0;
        std::vector<zindle::media::gif::EncodeFrame> frames(2);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            frames[i].width = 8;
            frames[i].height = 6;
            frames[i].pixels.assign(8 * 6, i == 0 ? 0xFFFF0000u : 0xFF0000FFu);
            frames[i].delayMs = 100;
        }
        return zindle::media::gif::EncodeGif(o, frames);
    }();
    return gif;
}

// The program's folder: the client reads zindle.ini and keeps its results history there.
// It is emptied before every input, so that no run sees what an earlier one wrote; the
// folder goes when the process exits normally.
const std::string& ProgramFolder() {
    static const std::string dir = [] {
        static std::string path = (fs::temp_directory_path() / "zindle-dispatch-fuzz-XXXXXX").string();
        Check(mkdtemp(path.data()) != nullptr, "a scratch folder");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(path, ec);
        });
        return path;
    }();
    return dir;
}

void EmptyProgramFolder() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ProgramFolder(), ec)) fs::remove_all(entry.path(), ec);
}

// The quick phrases (code page 936), so that phrase numbers in the packets reach the
// speech bubbles: three phrases in list 1, one in list 2.
void WriteChatIni() {
    std::ofstream out(fs::path(ProgramFolder()) / "chat.ini", std::ios::binary);
    out << "[Phrase1]\r\nnum=3\r\n1=\xC4\xE3\xBA\xC3\r\n2=hi\r\n3=\xD4\xD9\xBC\xFB\r\n"
           "[Phrase2]\r\nnum=1\r\n1=ok\r\n";
}

// A bubble picture: a key-coloured corner and a body, so that shaping runs.
const std::vector<std::uint8_t>& BubblePicture() {
    static const std::vector<std::uint8_t> gif = [] {
        zindle::media::gif::EncodeOptions o;
        o.canvasWidth = 6;
        o.canvasHeight = 4;
        std::vector<zindle::media::gif::EncodeFrame> frames(1);
        frames[0].width = 6;
        frames[0].height = 4;
        frames[0].pixels.assign(6 * 4, 0xFFFFFFF0u);
        frames[0].pixels[0] = 0xFFFF00FFu;
        frames[0].pixels[5] = 0xFFFF00FFu;
        return zindle::media::gif::EncodeGif(o, frames);
    }();
    return gif;
}

const std::vector<std::uint8_t>& ServerIds() {
    static const std::vector<std::uint8_t> ids = fz::ServerToClientIds();
    return ids;
}

struct Run {
    std::unique_ptr<FakePlatform> fake = std::make_unique<FakePlatform>();
    std::unique_ptr<Client> client;

    Client& c() { return *client; }

    // The pump's 50 ms timer firing (or only time passing when the pump is stopped).
    void Tick(int n) {
        for (int i = 0; i < n && !c().ended; ++i) fake->scheduler.Advance(kTickMs);
    }
    void Advance(int ms) {
        if (ms > 0 && !c().ended) fake->scheduler.Advance(ms);
    }
    // As a pump tick runs a handler: the pump's timer stopped meanwhile, started again after.
    void Dispatch(const protocol::Packet& p) {
        if (c().ended) return;
        c().TimerBong->Stop();
        zindle::client::RunEvent(c(), [&] { zindle::messages::DispatchPacket(c(), p); });
        if (!c().ended) c().TimerBong->Start();
    }
    void Feed(const protocol::Packet& p) {
        if (c().ended) return;
        fake->socket.Feed(std::vector<std::uint8_t>(p.begin(), p.end()));
    }
};

// Brings the client to the table the setup asks for, with the server's own packets.
void Prepare(Run& r, const fz::Setup& s) {
    auto& fake = *r.fake;
    fake.lobby.title = "Lobby T";
    EmptyProgramFolder();
    fake.program.folder = ProgramFolder();
    if (s.smallScreen) fake.screen.size = {800, 600};
    for (int id : kAnimations) fake.resources.items[{"GIF", id}] = Animation();
    for (int id : {zindle::media::kSpeechBubbleSeat0, zindle::media::kSpeechBubbleSeat1,
                   zindle::media::kSpeechBubbleSeat2}) {
        fake.resources.items[{"GIF", id}] = BubblePicture();
    }
    WriteChatIni();

    r.client = std::make_unique<Client>(fake.bundle);
    Client& c = r.c();
    c.timeOfDay = [] { return zindle::client::TimeOfDay{12, 34, 56}; };
    zindle::client::RunEvent(c, [&] { zindle::session::RunStartup(c, s.spectator ? kSpectatorLine : kLine); });
    Check(!c.ended, "start-up runs");
    if (s.minimised) c.mainForm.Win().SetState(zindle::platform::WindowState::Minimised);
    if (s.depth == fz::Depth::Started) return;

    fake.socket.Accept();
    r.Tick(4);  // the login step runs on every fourth tick
    Check(c.pump.loginSent, "the login goes out");
    if (s.depth == fz::Depth::LoggedIn) return;

    r.Dispatch(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 15, ""));
    Check(c.pump.inTable, "the login is accepted");
    if (s.depth == fz::Depth::Accepted) return;

    const std::uint8_t own = s.localSeatBit;
    std::vector<std::uint8_t> others;
    for (const std::uint8_t bit : std::array<std::uint8_t, 3>{1, 2, 4}) {
        if (bit != own) others.push_back(bit);
    }
    const struct {
        const char* name;
        std::uint8_t bit;
        const char* face;
        std::uint8_t sex;
    } players[] = {{"alice", own, "w2", 0}, {"bob", others[0], "m3", 1}, {"carol", others[1], "m10", 1}};
    for (const auto& pl : players) {
        protocol::PlayerInfoFields f;
        f.name = pl.name;
        f.nick = std::string(pl.name) + "昵称";
        f.face = pl.face;
        f.sex = pl.sex;
        f.seatBit = pl.bit;
        f.coins = 25000;
        f.levelText = "新手";
        f.club = "俱乐部";
        f.id = 1000 + pl.bit;
        r.Dispatch(protocol::BuildPlayerInfo(f, own));
    }
    Check(c.playerCount == 3, "three players sit down");
    if (s.depth == fz::Depth::Seated) return;

    r.Dispatch(protocol::BuildHandStart({{{own, 0x23}, {others[0], 0x45}, {others[1], 0x89}}}, 7));
    Check(c.data.inHand, "the hand is dealt");
}

bool OneHot(std::uint8_t b) {
    const int bit = b & 0x0F;
    return bit == 1 || bit == 2 || bit == 4;
}

bool IsTile(std::uint8_t code) {
    const int suit = code >> 4;
    const int rank = code & 0x0F;
    return (suit == 2 || suit == 4 || suit == 8) && rank >= 1 && rank <= 9;
}

// Whether the packet carries a seat bit, tile code or count out of range in a field its
// handler needs; such a packet must be ignored. (A deal's draw shows an unknown tile as
// the unknown-tile picture, and a hand over shows the first nine of more winning tiles:
// neither is a reason to ignore the packet.)
bool OutOfRange(const Client& c, const protocol::Packet& p) {
    switch (protocol::CommandOf(p)) {
        case cmd::HandStart: {
            namespace hs = protocol::hand_start;
            for (std::size_t i = 0; i < 3; ++i) {
                if (!OneHot(p[hs::kDrawSeats + i])) return true;
            }
            return false;
        }
        case cmd::CallResult: {
            namespace cr = protocol::call_result;
            if (!OneHot(p[cr::kCaller]) || !OneHot(p[cr::kNextSeat])) return true;
            const int count = p[cr::kCount];
            if (p[cr::kKind] == protocol::kCallTile) {
                if (!IsTile(p[cr::kTiles])) return true;
                const int first = p[cr::kFirstPlace] - 1;
                return p[cr::kRight] == 1 && count > 0 && (first < 0 || first + count > 13);
            }
            if (p[cr::kKind] == protocol::kCallWin) {
                if (count > static_cast<int>(cr::kMaxTiles)) return true;
                for (int i = 0; i < count; ++i) {
                    if (!IsTile(p[cr::kTiles + cr::kTileStride * static_cast<std::size_t>(i)])) return true;
                }
            }
            return false;
        }
        case cmd::HandOver: {
            namespace ho = protocol::hand_over;
            for (std::size_t i = 0; i < ho::kHandTiles; ++i) {
                if (!IsTile(p[ho::kHiddenHand + ho::kHiddenHandStride * i])) return true;
            }
            for (std::size_t i = 0; i < 3; ++i) {
                if (!OneHot(p[ho::kRowSeat + i])) return true;
            }
            // More winning tiles than the table has places for: the first nine are shown.
            const std::size_t count = std::min<std::size_t>(p[ho::kWinningCount], ho::kMaxWinningTiles);
            for (std::size_t i = 0; i < count; ++i) {
                if (!IsTile(p[ho::kWinningTiles + ho::kWinningStride * i])) return true;
            }
            return false;
        }
        case cmd::PlayerInfo: {
            namespace info = protocol::player_info;
            if (c.data.custom[0].seatBit == 0 && !OneHot(p[info::kReceiverSeat])) return true;
            return !OneHot(p[info::kSeat]);
        }
        case cmd::ChatRelay: {
            // A line whose speaker or addressee is no seat (a chat code is never one).
            namespace chat = protocol::chat_relay;
            if (protocol::MsgLengthOf(p) == chat::kChatCodeMarker) return false;
            const int speaker = p[chat::kSpeaker] & 0x0F;
            if (speaker != 0 && !OneHot(p[chat::kSpeaker])) return true;
            return speaker != 0 && p[chat::kTarget] != 0 && !OneHot(p[chat::kTarget]);
        }
        case cmd::TableStatus: {
            namespace ts = protocol::table_status;
            const std::uint8_t form = p[ts::kForm];
            const bool outOfCoins = form != ts::kNormal && form != 1 && form != 2;
            const int leaving = p[ts::kLeavingSeats] & 0x0F;
            return outOfCoins && (leaving == 0 || (leaving & 0x08) != 0);
        }
        default:
            return false;
    }
}

// The table and the windows: everything of the dump but the network and launch records.
std::string TableAndWindows(const Client& c) {
    const std::string all = zindle::client::StateDumpJson(c);
    return all.substr(all.find("\"table\""));
}

void CheckConsistent(const Client& c) {
    Check(c.Talk.Win().Find("Text1")->Lines().size() <= 4096, "the chat history stays bounded per input");
    for (const auto& b : c.speakBoxes) {
        const int alpha = static_cast<int>(b.Win().Opacity() * 255 + 0.5);
        Check(alpha >= 0 && alpha <= 255, "a bubble's alpha stays 0..255");
    }
    Check(c.playerCount >= 0 && c.playerCount <= 3, "at most three players");
    for (const auto& seat : c.data.custom) {
        Check(seat.seatBit == 0 || seat.seatBit == 1 || seat.seatBit == 2 || seat.seatBit == 4,
              "seat bits one-hot or unassigned");
    }
    Check(c.data.clickCount >= 0 && c.data.clickCount <= 9, "the tray holds 0..9 tiles");
    for (const std::uint8_t called : c.data.calledKinds) Check(called <= 1, "called kinds are flags");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const fz::Setup setup = fz::ReadSetup(input[0]);
    Run r;
    Prepare(r, setup);
    Client& c = r.c();

    std::size_t at = 1;
    for (std::size_t n = 0; n < fz::kMaxPackets && at + 2 <= input.size() && !c.ended; ++n) {
        const auto& ids = ServerIds();
        const std::uint8_t command = ids[input[at] % ids.size()];
        const fz::Step step = fz::ReadStep(input[at + 1]);
        at += 2;
        const std::size_t take = std::min(fz::kPayloadSize, input.size() - at);
        const protocol::Packet p = fz::FrameOf(command, input.subspan(at, take));
        at += take;

        if (step.throughSocket) {
            r.Feed(p);
        } else if (OutOfRange(c, p)) {
            const std::string before = TableAndWindows(c);
            r.Dispatch(p);
            if (Tracing()) {
                std::fprintf(stderr, "packet %zu: %s (%d) out of range\nbefore: %s\nafter:  %s\n", n,
                             std::string(cmd::NameOf(command, cmd::Direction::ToClient)).c_str(), command,
                             before.c_str(), TableAndWindows(c).c_str());
            }
            Check(!c.ended, "a packet out of range does not end the program");
            Check(TableAndWindows(c) == before, "a packet out of range leaves the table as it was");
        } else {
            r.Dispatch(p);
        }
        r.Tick(step.ticks);
        r.Advance(step.advanceMs);
        CheckConsistent(c);
        if (Tracing()) {
            std::fprintf(stderr, "packet %zu: %s (%d)%s, %d ticks, %d ms: dispatched %llu, ended %d\n%s\n", n,
                         std::string(cmd::NameOf(command, cmd::Direction::ToClient)).c_str(), command,
                         step.throughSocket ? " through the socket" : "", step.ticks, step.advanceMs,
                         static_cast<unsigned long long>(c.dispatchedCount), c.ended ? 1 : 0,
                         TableAndWindows(c).substr(0, 700).c_str());
        }
    }
    // The snapshot tools read must come out of any state.
    Check(!zindle::client::StateDumpJson(c).empty(), "the state dump");
    return 0;
}

// libFuzzer target: the client's message handlers on packets of every server command
// with arbitrary payloads.
//
// A client on the fake platform, built once per process (fuzz/common/client_rig.h), is
// brought from "away" to the table each input asks for (from a connection still being
// made to a dealt hand), then hands it a short sequence of packets, each either
// dispatched at once, the way a pump tick does, or fed to the socket for the pump to
// find; pump ticks and the fake clock run between them, so the animations, countdowns
// and waits run too. A client that ends the program is a proper outcome (the next input
// gets a new one); anything else must be survived without sanitizer reports, uncaught
// exceptions or endless waits. After each input the lobby's order to leave brings the
// client back to "away", and the rig checks that nothing of the input is left behind.
//
// Besides surviving, the handlers must keep the table consistent (seat bits one-hot or
// unassigned, at most three players, the tray's count in range), a packet that carries a
// seat bit, tile code or count out of range must leave the table and its windows exactly
// as they were (the handler ignores it rather than guessing), and the state dump must
// stay JSON that tools can read. Chat lines reach the chat display with whatever text
// bytes they carry (invalid code page 936 pairs, no terminator before the field's end),
// and quick-phrase numbers reach the speech bubbles, whose fades run on the same clock.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/state_dump.h"
#include "common/client_rig.h"
#include "common/json_check.h"
#include "common/table_mark.h"
#include "common/table_steps.h"
#include "dispatch_input.h"
#include "protocol/builders.h"
#include "protocol/server_messages.h"

namespace {

namespace fz = zindle::fuzz::dispatch;
namespace protocol = zindle::protocol;
namespace cmd = zindle::protocol::cmd;
using zindle::client::Client;
using zindle::fuzz::Check;
using zindle::fuzz::ClientRig;
using zindle::fuzz::TableAndWindows;

// ZINDLE_DISPATCH_TRACE=1 writes each packet and the table after it to standard error,
// for reading what a failing input did.
bool Tracing() {
    static const bool on = std::getenv("ZINDLE_DISPATCH_TRACE") != nullptr;
    return on;
}

constexpr const char* kLine = "alice$secret$127.0.0.1$4000$杭州$0$$0$$$1$Lobby T$My Table$$$";
constexpr const char* kSpectatorLine = "alice$secret$127.0.0.1$4000$杭州$0$$0$$$1$Lobby T$My Table$$$123456";

// Every this many inputs the rig checks that the reset after the input left nothing behind
// (every input with ZINDLE_FUZZ_SELF_TEST).
constexpr unsigned kResetCheckEvery = 256;
// Checks that read the state dump cost a good part of an input: that a packet out of range
// changes nothing (the table part of the dump, twice a packet) runs on every
// kIgnoredCheckEvery inputs, and reading the whole dump as JSON on every kJsonCheckEvery
// inputs (both on the first input of a process, which is the one input when a failing
// one is run again).
constexpr unsigned kIgnoredCheckEvery = 4;
constexpr unsigned kJsonCheckEvery = 32;

const std::vector<std::uint8_t>& ServerIds() {
    static const std::vector<std::uint8_t> ids = fz::ServerToClientIds();
    return ids;
}

// One client per launch line and screen: those are fixed for a process.
ClientRig& RigFor(const fz::Setup& s) {
    static std::array<std::unique_ptr<ClientRig>, 4> rigs;
    auto& rig = rigs[(s.spectator ? 1u : 0u) + (s.smallScreen ? 2u : 0u)];
    if (!rig) rig = std::make_unique<ClientRig>(zindle::fuzz::RigOptions{s.spectator ? kSpectatorLine : kLine, s.smallScreen});
    return *rig;
}

// Brings the client from "away" to the table the setup asks for, with the lobby's order
// to sit down again and the server's own packets.
void Prepare(ClientRig& r, const fz::Setup& s) {
    zindle::fuzz::ConnectAgain(r);
    if (s.depth != fz::Depth::Started) zindle::fuzz::LogIn(r);
    if (s.depth != fz::Depth::Started && s.depth != fz::Depth::LoggedIn) zindle::fuzz::AcceptLogin(r);
    if (s.depth == fz::Depth::Seated || s.depth == fz::Depth::InHand) zindle::fuzz::SeatThreePlayers(r, s.localSeatBit);
    if (s.depth == fz::Depth::InHand) zindle::fuzz::DealHand(r, s.localSeatBit);
    // Last, since the third player's arrival brings the table window up.
    if (s.minimised) r.c().tableWindow.Win().SetState(zindle::platform::WindowState::Minimised);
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
// handler needs; such a packet must be ignored. (A deal's draw and a hand over show an
// unknown tile as the unknown-tile picture, a hand over shows the first nine of more
// winning tiles, and a packet that only opens a turn names no caller: none of these is a
// reason to ignore the packet.)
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
            const std::uint8_t kind = p[cr::kKind];
            const bool call = kind == protocol::kCallTile || kind == protocol::kCallWin || kind == protocol::kCallPass;
            if ((call && !OneHot(p[cr::kCaller])) || !OneHot(p[cr::kNextSeat])) return true;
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
            for (std::size_t i = 0; i < 3; ++i) {
                if (!OneHot(p[ho::kRowSeat + i])) return true;
            }
            return false;
        }
        case cmd::PlayerInfo: {
            namespace info = protocol::player_info;
            if (c.tableState.custom[0].seatBit == 0 && !OneHot(p[info::kReceiverSeat])) return true;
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

void CheckConsistent(const Client& c) {
    Check(c.chatWindow.Win().Find("Text1")->Lines().size() <= 4096, "the chat history stays bounded per input");
    for (const auto& b : c.speakBoxes) {
        const int alpha = static_cast<int>(b.Win().Opacity() * 255 + 0.5);
        Check(alpha >= 0 && alpha <= 255, "a bubble's alpha stays 0..255");
    }
    Check(c.playerCount >= 0 && c.playerCount <= 3, "at most three players");
    for (const auto& seat : c.tableState.custom) {
        Check(seat.seatBit == 0 || seat.seatBit == 1 || seat.seatBit == 2 || seat.seatBit == 4,
              "seat bits one-hot or unassigned");
    }
    Check(c.tableState.clickCount >= 0 && c.tableState.clickCount <= 9, "the tray holds 0..9 tiles");
    for (const std::uint8_t called : c.tableState.calledKinds) Check(called <= 1, "called kinds are flags");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const fz::Setup setup = fz::ReadSetup(input[0]);
    ClientRig& r = RigFor(setup);
    Prepare(r, setup);
    Client& c = r.c();

    static unsigned inputs = 0;
    const bool ignoredCheck = ClientRig::CheckEveryReset() || inputs % kIgnoredCheckEvery == 0;
    const bool jsonCheck = ClientRig::CheckEveryReset() || inputs % kJsonCheckEvery == 0;
    ++inputs;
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
        } else if (ignoredCheck && OutOfRange(c, p)) {
            const zindle::fuzz::TableMark before = zindle::fuzz::MarkOf(c);
            const std::string beforeText = Tracing() ? TableAndWindows(c) : std::string();
            r.Dispatch(p);
            if (Tracing()) {
                std::fprintf(stderr, "packet %zu: %s (%d) out of range\nbefore: %s\nafter:  %s\n", n,
                             std::string(cmd::NameOf(command, cmd::Direction::ToClient)).c_str(), command,
                             beforeText.c_str(), TableAndWindows(c).c_str());
            }
            Check(!c.ended, "a packet out of range does not end the program");
            const zindle::fuzz::TableMark after = zindle::fuzz::MarkOf(c);
            Check(after.table == before.table, "a packet out of range leaves the table as it was");
            Check(after.windows == before.windows, "a packet out of range touches no window");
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
    // The snapshot tools read must come out of any state, and be JSON they can parse.
    if (jsonCheck) Check(zindle::fuzz::IsJson(zindle::client::StateDumpJson(c)), "the state dump is JSON");

    // Back to "away" for the next input. Now and then the client, reset, must also come to
    // this input's table in the state a fresh client comes to it, time passing after.
    const bool check = r.CheckDue(kResetCheckEvery);
    r.Reset();
    if (check) {
        r.CheckSameAsFresh("the table of setup " + std::to_string(input[0]), [&setup](ClientRig& x) {
            Prepare(x, setup);
            x.Tick(40);
            x.Advance(3000);
        });
    }
    return 0;
}

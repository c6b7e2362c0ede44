#pragma once
// The input format of the dispatch fuzz target, shared by the target and the program
// that writes its seed corpus.
//
//   byte 0      the table the run starts from (SetupByte below)
//   then        up to kMaxPackets records, each
//                 selector  mapped onto the server-to-client command ids
//                 step      how the packet comes in and how much time passes after it
//                 payload   the other 271 bytes of the frame (every byte but the command),
//                           in frame order; a record cut short by the end of the input is
//                           padded with zeros

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/command_ids.h"
#include "protocol/packet.h"

namespace zindle::fuzz::dispatch {

inline constexpr std::size_t kMaxPackets = 16;
inline constexpr std::size_t kPayloadSize = protocol::kPacketSize - 1;
inline constexpr std::size_t kRecordSize = 2 + kPayloadSize;

// How far the run gets before the fuzzed packets come.
enum class Depth : std::uint8_t {
    Started,    // start-up done, the socket still connecting
    LoggedIn,   // connected, the login packet out, no answer yet
    Accepted,   // the server accepted the login
    Seated,     // three players at the table
    InHand,     // a hand dealt
};
inline constexpr int kDepths = 5;

struct Setup {
    Depth depth = Depth::Seated;
    bool spectator = false;   // the launch line watches another player
    bool smallScreen = false; // 800 x 600: the small table
    bool minimised = false;   // the table window minimised before the packets come
    std::uint8_t localSeatBit = 1;
};

inline constexpr std::array<std::uint8_t, 4> kLocalSeatBits{1, 2, 4, 2};

inline Setup ReadSetup(std::uint8_t b) {
    Setup s;
    s.depth = static_cast<Depth>((b & 0x07) % kDepths);
    s.spectator = (b & 0x08) != 0;
    s.smallScreen = (b & 0x10) != 0;
    s.minimised = (b & 0x20) != 0;
    s.localSeatBit = kLocalSeatBits[(b >> 6) & 0x03];
    return s;
}

inline std::uint8_t SetupByte(const Setup& s) {
    int seat = 0;
    for (int i = 0; i < 3; ++i) {
        if (kLocalSeatBits[static_cast<std::size_t>(i)] == s.localSeatBit) seat = i;
    }
    return static_cast<std::uint8_t>(static_cast<int>(s.depth) | (s.spectator ? 0x08 : 0) |
                                     (s.smallScreen ? 0x10 : 0) | (s.minimised ? 0x20 : 0) | (seat << 6));
}

// The step byte: bit 0 delivers the packet through the socket and the pump (else it is
// dispatched at once, as a pump tick would); bits 1-3 are pump ticks after it; bits 4-7
// pick a further advance of the clock from kAdvanceMs.
inline constexpr std::array<int, 16> kAdvanceMs{0,    0,    10,   50,   100,  250,   500,   1000,
                                                1500, 2000, 3000, 5000, 10000, 16000, 31000, 61000};

struct Step {
    bool throughSocket = false;
    int ticks = 0;
    int advanceMs = 0;
};

inline Step ReadStep(std::uint8_t b) {
    return {(b & 0x01) != 0, (b >> 1) & 0x07, kAdvanceMs[b >> 4]};
}

inline std::uint8_t StepByte(bool throughSocket, int ticks, int advanceIndex) {
    return static_cast<std::uint8_t>((throughSocket ? 1 : 0) | ((ticks & 0x07) << 1) | ((advanceIndex & 0x0F) << 4));
}

// The ids the server sends, in catalogue order.
inline std::vector<std::uint8_t> ServerToClientIds() {
    std::vector<std::uint8_t> ids;
    for (const auto& info : protocol::cmd::Catalogue()) {
        if (info.direction == protocol::cmd::Direction::ToClient) ids.push_back(info.id);
    }
    return ids;
}

// The frame of a record: the command from the selector, the rest from the payload.
inline protocol::Packet FrameOf(std::uint8_t command, std::span<const std::uint8_t> payload) {
    protocol::Packet p{};
    std::size_t from = 0;
    for (std::size_t i = 0; i < protocol::kPacketSize; ++i) {
        if (i == protocol::kCommandOffset) {
            p[i] = command;
        } else if (from < payload.size()) {
            p[i] = payload[from++];
        }
    }
    return p;
}

// The record that carries `p` (for the seeds): the selector that maps back onto its
// command, the step, and every byte but the command.
inline void AppendRecord(std::vector<std::uint8_t>& out, const protocol::Packet& p, std::uint8_t step) {
    const auto ids = ServerToClientIds();
    std::uint8_t selector = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == protocol::CommandOf(p)) selector = static_cast<std::uint8_t>(i);
    }
    out.push_back(selector);
    out.push_back(step);
    for (std::size_t i = 0; i < protocol::kPacketSize; ++i) {
        if (i != protocol::kCommandOffset) out.push_back(p[i]);
    }
}

}  // namespace zindle::fuzz::dispatch

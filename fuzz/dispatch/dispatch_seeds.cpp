// Writes the seed corpus of the dispatch fuzz target: short games made of the packets the
// reference server sends, built with the shared builders.
//
// Usage: dispatch_seeds OUTDIR

#include <string>
#include <vector>

#include "../common/seed_files.h"
#include "dispatch_input.h"
#include "protocol/builders.h"
#include "protocol/server_messages.h"

namespace {

namespace fz = zindle::fuzz::dispatch;
namespace protocol = zindle::protocol;

// A seed input under construction: the setup byte, then one record per packet in the order they
// are added, which is the order the fuzz target plays them.
struct Seed {
    std::string name;
    std::vector<std::uint8_t> bytes;

    // Only depth, seat and minimising are set; spectator and small screen stay off, so every seed
    // runs on the plain launch line's rig. For example, Seated (3) with seat bit 2, found at index
    // 1 of the seat table, gives 3 | 1 << 6 = 0x43.
    Seed(std::string n, fz::Depth depth, std::uint8_t localSeatBit = 2, bool minimised = false) : name(std::move(n)) {
        fz::Setup s;
        s.depth = depth;
        s.localSeatBit = localSeatBit;
        s.minimised = minimised;
        bytes.push_back(fz::SetupByte(s));
    }
    // Dispatched at once, then `ticks` pump ticks and kAdvanceMs[advance] of time.
    Seed& Then(const protocol::Packet& p, int ticks = 2, int advance = 0) {
        // With the defaults, two ticks and advance index 0 give the step byte 2 << 1 = 0x04.
        fz::AppendRecord(bytes, p, fz::StepByte(false, ticks, advance));
        return *this;
    }
    // Fed to the socket, for the pump to dispatch.
    Seed& Arrive(const protocol::Packet& p, int ticks = 3, int advance = 0) {
        // Bit 0 is set here, so with the default three ticks the step byte is 1 | 3 << 1 = 0x07.
        fz::AppendRecord(bytes, p, fz::StepByte(true, ticks, advance));
        return *this;
    }
};

// Every field but name, seat bit and readiness is the same for each player, so seeds differ only
// in those.
protocol::PlayerInfoFields Player(const char* name, std::uint8_t seatBit, bool ready) {
    protocol::PlayerInfoFields f;
    f.name = name;
    f.nick = std::string(name) + "昵称";
    f.face = "m2";
    f.seatBit = seatBit;
    f.coins = 70000;
    f.levelText = "高手";
    f.club = "会所";
    f.ready = ready;
    f.multiplier = 3;
    return f;
}

// Only these four fields are set; tile codes, count, places and scores are left for the caller to
// fill.
protocol::CallResultFields Call(std::uint8_t caller, std::uint8_t kind, bool right, std::uint8_t next) {
    protocol::CallResultFields f;
    f.callerSeatBit = caller;
    f.kind = kind;
    f.right = right;
    f.nextSeatBit = next;
    return f;
}

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    // Local seat bit 2: bit 4 is the seat after it, bit 1 the one after that.
    {
        Seed s("login-and-seats", fz::Depth::LoggedIn);
        s.Arrive(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, "http://127.0.0.1:8088/login"));
        s.Arrive(protocol::BuildPlayerInfo(Player("alice", 2, false), 2));
        s.Arrive(protocol::BuildPlayerInfo(Player("bob", 4, true), 2));
        s.Arrive(protocol::BuildPlayerInfo(Player("carol", 1, false), 2));
        s.Arrive(protocol::BuildPlayerReady("carol", true));
        // Three ticks, then advance index 7 lets 1000 ms pass.
        s.Arrive(protocol::BuildTableStatus(false, false, 3), 3, 7);
        seeds.push_back(std::move(s));
    }
    {
        Seed s("deal-and-calls", fz::Depth::Seated);
        // Seat bits 2, 4 and 1 are one-hot, and the tiles are suits 2, 4 and 8 with ranks 1 to 9,
        // so the target's range check does not count this packet out of range.
        s.Then(protocol::BuildHandStart({{{2, 0x21}, {4, 0x49}, {1, 0x85}}}, 42));
        s.Then(protocol::BuildCallResult(Call(1, protocol::call_result::kOpenTurnOnly, false, 2)), 2, 7);
        auto tile = Call(2, protocol::kCallTile, true, 4);
        tile.tileCodes = {0x47};
        tile.count = 2;
        // With the right flag set, the range check takes first place 5 - 1 = 4 and count 2; 4 + 2
        // = 6 is within 13, so the packet is handled, not ignored.
        tile.firstPlace = 5;
        tile.score = 120;
        tile.award = 2;
        s.Then(protocol::BuildCallResult(tile), 2, 9);
        auto win = Call(4, protocol::kCallWin, false, 1);
        win.tileCodes = {0x21, 0x45, 0x89};
        win.count = 3;
        s.Then(protocol::BuildCallResult(win), 2, 10);
        // Four ticks, then index 13 lets 16000 ms pass.
        s.Then(protocol::BuildCallResult(Call(1, protocol::kCallPass, false, 2)), 4, 13);
        seeds.push_back(std::move(s));
    }
    {
        // Seat bit 4 sits at index 2 of the seat table, so the setup byte is InHand (4) | 2 << 6 =
        // 0x84.
        Seed s("hand-over", fz::Depth::InHand, 4);
        auto win = Call(4, protocol::kCallWin, true, 1);
        win.tileCodes = {0x23, 0x26};
        win.count = 2;
        s.Then(protocol::BuildCallResult(win), 1, 9);
        protocol::HandOverFields h;
        h.stake = 100;
        // 0x21 + i % 9 cycles 0x21 to 0x29, suit 2 ranks 1 to 9, each a tile code by the target's
        // rule.
        for (std::size_t i = 0; i < h.hiddenHand.size(); ++i) h.hiddenHand[i] = static_cast<std::uint8_t>(0x21 + i % 9);
        const std::uint8_t bits[] = {4, 1, 2};
        for (std::size_t i = 0; i < 3; ++i) {
            h.rows[i].seatBit = bits[i];
            // The winner's game 40 against -20 twice, and final scores 120 against -60 twice: each
            // column sums to zero.
            h.rows[i].game = i == 0 ? 40 : -20;
            h.rows[i].finalScore = i == 0 ? 120 : -60;
            h.rows[i].rightWinCall = i == 0;
            h.rows[i].level = static_cast<std::uint8_t>(3 + i);
        }
        // Nine tiles, the most a hand over shows.
        h.winningTiles = {0x21, 0x23, 0x26, 0x29, 0x44, 0x47, 0x81, 0x85, 0x89};  // a full wait list
        s.Then(protocol::BuildHandOver(h), 4, 11);
        // Index 12: 10000 ms pass after the socket delivers it.
        s.Arrive(protocol::BuildPlayerLeft("carol", false, true), 4, 12);
        seeds.push_back(std::move(s));
    }
    {
        Seed s("shuffle-and-coins", fz::Depth::Seated, 1);
        s.Then(protocol::BuildTableStatus(true, true, 5), 2, 7);
        s.Then(protocol::BuildPlayerLeft("bob", true, false), 2, 12);
        s.Then(protocol::BuildOutOfCoins(4, 0));
        s.Then(protocol::BuildOutOfCoins(1, 1));
        seeds.push_back(std::move(s));
    }
    {
        // The table window is minimised after seating, before any of these packets come.
        Seed s("chat-and-leave", fz::Depth::Seated, 2, true);
        protocol::ChatRelayFields chat;
        chat.speakerSeatBit = 4;
        chat.text = "hello";
        s.Then(protocol::BuildChatRelay(chat));
        s.Then(protocol::BuildSystemLine("系统消息"));
        s.Then(protocol::BuildForcedLeave("您已被请出房间"), 2, 8);
        seeds.push_back(std::move(s));
    }
    {
        // Quick phrases from every seat (bubbles), a private line, a system line, a chat
        // code, and text that runs to the end of its field in broken pairs.
        Seed s("phrases-and-bubbles", fz::Depth::Seated, 2);
        for (const std::uint8_t seat : {std::uint8_t{2}, std::uint8_t{4}, std::uint8_t{1}}) {
            protocol::ChatRelayFields f;
            f.speakerSeatBit = seat;
            f.phraseList = 1;
            f.phraseNumber = 1;
            f.text = "x\xCB\xB5\xB5\xC0\xA3\xBA ok";
            s.Then(protocol::BuildChatRelay(f), 1, 2);
        }
        protocol::ChatRelayFields priv;
        priv.speakerSeatBit = 4;
        priv.targetSeatBit = 2;
        priv.text = "psst";
        s.Then(protocol::BuildChatRelay(priv), 1, 3);
        protocol::Packet code = protocol::BuildChatRelay(priv);
        // With the chat-code marker as its length, the range check never counts this line out of
        // range, whatever its seats.
        protocol::SetMsgLength(code, protocol::chat_relay::kChatCodeMarker);
        s.Then(code);
        protocol::Packet broken = protocol::BuildChatRelay(priv);
        // i % 3 * 0x3F is (i % 3) * 0x3F, so from i = 16 the bytes cycle 0xC0, 0xFF, 0x81; none is
        // zero, so the field has no terminator.
        for (std::size_t i = 16; i < 236; ++i) broken[i] = static_cast<std::uint8_t>(0x81 + i % 3 * 0x3F);
        // A length of 7 set against a field filled to its end.
        protocol::SetMsgLength(broken, 7);
        // Seven ticks and 5000 ms (index 11) let the bubbles' fades run on the clock.
        s.Then(broken, 7, 11);
        seeds.push_back(std::move(s));
    }
    {
        Seed s("rejoin", fz::Depth::InHand, 1);
        s.Then(protocol::BuildRejoinReply(true));
        // Index 14: 31000 ms pass after the turn opens.
        s.Then(protocol::BuildCallResult(Call(2, protocol::call_result::kOpenTurnOnly, false, 1)), 2, 14);
        s.Then(protocol::BuildRejoinReply(false));
        seeds.push_back(std::move(s));
    }
    {
        Seed s("login-refused", fz::Depth::LoggedIn);
        s.Arrive(protocol::BuildLoginReply(protocol::login_reply::kGameRefused, 0, ""));
        seeds.push_back(std::move(s));
    }
    {
        // At Started the socket is still connecting, so these packets reach a client that has
        // neither logged in nor sat down.
        Seed s("fresh-start", fz::Depth::Started);
        s.Then(protocol::BuildPlayerInfo(Player("bob", 4, false), 1));
        // 0x11 and 0x33 are not tile codes by the target's rule (suits 1 and 3), but its check on
        // a deal looks only at the seat bits, here one-hot, so the packet is not counted out of
        // range.
        s.Then(protocol::BuildHandStart({{{1, 0x11}, {2, 0x22}, {4, 0x33}}}, 1), 2, 9);
        seeds.push_back(std::move(s));
    }
    return seeds;
}

}  // namespace

// The seeds go to WriteSeedFiles along with the command line, which names the output directory.
int main(int argc, char** argv) { return zindle::fuzz::WriteSeedFiles(argc, argv, Seeds()); }

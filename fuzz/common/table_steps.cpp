/*
 * Steps that take a rig's client from "away" to a dealt hand, run in order: ConnectAgain, LogIn,
 * AcceptLogin, SeatThreePlayers, DealHand. Each step sends a lobby message, a socket event or
 * server packets through the rig, then calls Check, which aborts the process if the client did not
 * reach the expected state. Seats are the bits 1, 2 and 4. The introduction packets are built once
 * for each local seat and cached in a static map.
 */
#include "common/table_steps.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include "common/client_rig.h"
#include "net/lobby_window.h"
#include "protocol/builders.h"
#include "protocol/server_messages.h"

namespace zindle::fuzz {

namespace {

// The other two seats, in table order after the local one.
std::vector<std::uint8_t> OtherSeats(std::uint8_t own) {
    // For example, own = 2 gives {1, 4}.
    std::vector<std::uint8_t> others;
    for (const std::uint8_t bit : std::array<std::uint8_t, 3>{1, 2, 4}) {
        if (bit != own) others.push_back(bit);
    }
    return others;
}

}  // namespace

void ConnectAgain(ClientRig& r) {
    r.FromLobby(net::lobbymsg::LoggingIn);
    Check(!r.c().ended, "the client connects again");
}

void LogIn(ClientRig& r) {
    r.fake().socket.Accept();
    r.Tick(4);  // the login step runs on every fourth tick
    Check(r.c().pump.loginSent, "the login goes out");
}

void AcceptLogin(ClientRig& r) {
    r.Dispatch(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 15, ""));
    Check(r.c().pump.inTable, "the login is accepted");
}

namespace {

// The server's introductions of the three players, the local one at `own`: the same for
// every input, so built once for each local seat.
const std::array<protocol::Packet, 3>& Introductions(std::uint8_t own) {
    // The cache lives for the whole process; std::map entries keep their address, so the returned
    // reference stays valid after later insertions.
    static std::map<std::uint8_t, std::array<protocol::Packet, 3>> built;
    if (const auto it = built.find(own); it != built.end()) return it->second;
    const auto others = OtherSeats(own);
    const struct {
        const char* name;
        std::uint8_t bit;
        const char* face;
        std::uint8_t sex;
    } players[] = {{"alice", own, "w2", 0}, {"bob", others[0], "m3", 1}, {"carol", others[1], "m10", 1}};
    std::array<protocol::Packet, 3> packets{};
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const auto& pl = players[i];
        protocol::PlayerInfoFields f;
        f.name = pl.name;
        f.nick = std::string(pl.name) + "昵称";
        f.face = pl.face;
        f.sex = pl.sex;
        f.seatBit = pl.bit;
        f.coins = 25000;
        f.levelText = "新手";
        f.club = "俱乐部";
        // For example, seat 4 gets id 1004.
        f.id = 1000 + pl.bit;
        packets[i] = protocol::BuildPlayerInfo(f, own);
    }
    return built.emplace(own, packets).first->second;
}

}  // namespace

void SeatThreePlayers(ClientRig& r, std::uint8_t own) {
    for (const protocol::Packet& p : Introductions(own)) r.Dispatch(p);
    Check(r.c().playerCount == 3, "three players sit down");
}

void DealHand(ClientRig& r, std::uint8_t own) {
    const auto others = OtherSeats(own);
    // Each of the three seats gets its own value, with the local seat first.
    r.Dispatch(protocol::BuildHandStart({{{own, 0x23}, {others[0], 0x45}, {others[1], 0x89}}}, 7));
    Check(r.c().tableState.inHand, "the hand is dealt");
}

}  // namespace zindle::fuzz

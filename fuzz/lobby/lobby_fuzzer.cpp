// libFuzzer target: the lobby channel. The lobby's stream of 4-byte messages, in pieces of
// any size with unfinished messages, is cut into messages by the channel's reader, and a
// client on the fake platform (built once per process, fuzz/common/client_rig.h) handles
// each one, from every lobby state: away, connecting, logged in, at the table, in a hand,
// reconnecting; with the lobby's window there or gone. Pump ticks, time, the game
// server's taking the connection and hanging up come between the pieces.
//
// The reader must hand out exactly the stream's 4-byte numbers, in order, whatever the
// pieces. For each message the client must answer as the lobby link has it:
//   1125  the hand's state (1125 in a hand, 1024 otherwise) and nothing else changes;
//   771   1126 while the login is under way, 1125 in a hand (nothing else changes), or
//         else it leaves the table and answers 1024;
//   1024  it leaves the table (and answers 1024);
//   22    it connects again;
//   any other number changes nothing and is not answered.
// A client that leaves must be away: minimised, unconnected, its pump and keep-alive
// stopped, no login under way, no hand, no players, no reconnection running. Without the
// lobby's window nothing is answered and 1125 and 771 are ignored.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "client/client.h"
#include "common/client_rig.h"
#include "common/table_steps.h"
#include "lobby_input.h"
#include "net/lobby_window.h"
#include "platform/lobby_channel.h"
#include "platform/lobby_message_framing.h"
#include "platform/tcp_socket.h"
#include "support/fake_platform.h"

namespace {

namespace fz = zindle::fuzz::lobby;
namespace msg = zindle::net::lobbymsg;
using zindle::fuzz::Check;
using zindle::fuzz::ClientRig;
using zindle::platform::TcpSocket;

constexpr const char* kLine = "alice$secret$127.0.0.1$4000$杭州$0$$0$$$1$Lobby T$My Table$$$";
constexpr std::uint8_t kOwnSeat = 2;

// Every this many inputs the rig checks that the reset after the input left nothing behind
// (every input with ZINDLE_FUZZ_SELF_TEST).
constexpr unsigned kResetCheckEvery = 64;

ClientRig& Rig() {
    static ClientRig rig(zindle::fuzz::RigOptions{kLine});
    return rig;
}

void Prepare(ClientRig& r, fz::Stage stage) {
    using fz::Stage;
    if (stage == Stage::Away) return;
    zindle::fuzz::ConnectAgain(r);
    if (stage == Stage::Connecting) return;
    zindle::fuzz::LogIn(r);
    if (stage == Stage::LoginSent) return;
    zindle::fuzz::AcceptLogin(r);
    zindle::fuzz::SeatThreePlayers(r, kOwnSeat);
    if (stage == Stage::AtTable) return;
    zindle::fuzz::DealHand(r, kOwnSeat);
    if (stage == Stage::InHand) return;
    r.fake().socket.PeerClose();
    r.Tick(2);
    Check(r.c().reconnect.loaded, "the client tries to get back into the hand");
}

// The numbers of the stream, four bytes each, least significant first.
std::vector<std::uint32_t> Numbers(std::span<const std::uint8_t> stream) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 4 <= stream.size(); i += 4) {
        out.push_back(static_cast<std::uint32_t>(stream[i]) | static_cast<std::uint32_t>(stream[i + 1]) << 8 |
                      static_cast<std::uint32_t>(stream[i + 2]) << 16 | static_cast<std::uint32_t>(stream[i + 3]) << 24);
    }
    return out;
}

bool IsLobbyMessage(std::uint32_t m) {
    return m == msg::LoggingIn || m == msg::LoggedIn || m == msg::NoHand || m == msg::InHand || m == msg::LoginUnderWay ||
           m == msg::HandStarted || m == zindle::platform::LobbyChannel::kRestore ||
           m == zindle::platform::LobbyChannel::kMinimise;
}

void CheckAway(const zindle::client::Client& c, const zindle::testing::FakePlatform& fake) {
    Check(c.tableWindow.Win().State() == zindle::platform::WindowState::Minimised, "away: the table is minimised");
    Check(fake.socket.state == TcpSocket::kClosed, "away: no connection");
    Check(!c.pumpTimer->IsActive() && !c.keepAliveTimer->IsActive(), "away: the pump and the keep-alive are stopped");
    Check(!c.pump.loginPending && !c.pump.loginSent && !c.pump.Disconnect_Flag, "away: no login under way");
    Check(!c.tableState.inHand && c.playerCount == 0, "away: no hand and no players");
    for (const auto& seat : c.tableState.custom) Check(seat.name.empty() && seat.seatBit == 0, "away: the seats are empty");
    Check(!c.reconnect.loaded && !c.reconnectTimer->IsActive() && !c.rejoinTimer->IsActive() && !c.canRejoin,
          "away: no reconnection runs or can start");
}

// One message from the lobby, and what the client must have made of it.
void Handle(ClientRig& r, std::uint32_t m) {
    auto& c = r.c();
    auto& fake = r.fake();
    if (c.ended) return;
    const bool present = fake.lobby.present;
    const bool inHand = c.tableState.inHand;
    const bool loginSent = c.pump.loginSent;
    const std::size_t postedBefore = fake.lobby.posted.size();
    const bool leaves = m == msg::NoHand || (m == msg::LoggedIn && present && !loginSent && !inHand);
    const bool queryOnly = m == msg::InHand || (m == msg::LoggedIn && !leaves);
    const bool ignored = m != msg::InHand && m != msg::LoggedIn && m != msg::NoHand && m != msg::LoggingIn;
    const std::string before = queryOnly || ignored ? r.Fingerprint() : std::string();

    r.FromLobby(m);
    if (c.ended) return;  // a client that can no longer go on (no lobby to go back to)

    const std::vector<std::uint32_t> answers(fake.lobby.posted.begin() + static_cast<std::ptrdiff_t>(postedBefore),
                                             fake.lobby.posted.end());
    for (const std::uint32_t a : answers) Check(IsLobbyMessage(a), "the client posts only the lobby's messages");
    if (!present) Check(answers.empty(), "without the lobby's window nothing is posted");
    if (queryOnly || ignored) Check(r.Fingerprint() == before, "a question or an unknown message changes nothing");
    if (ignored) Check(answers.empty(), "an unknown message is not answered");
    if (m == msg::InHand && present) {
        Check(answers == std::vector<std::uint32_t>{inHand ? msg::InHand : msg::NoHand}, "the answer to 1125");
    }
    if (m == msg::LoggedIn && present && !leaves) {
        Check(answers == std::vector<std::uint32_t>{loginSent ? msg::LoginUnderWay : msg::InHand}, "the answer to 771");
    }
    if (leaves) {
        CheckAway(c, fake);
        if (present) Check(!answers.empty() && answers.back() == msg::NoHand, "the lobby hears of the leave");
    }
    if (m == msg::LoggingIn) {
        Check(c.pumpTimer->IsActive() && c.pump.loginPending, "the client connects again");
        Check(fake.socket.state == TcpSocket::kConnecting, "a new connection");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const fz::Setup setup = fz::ReadSetup(data[0]);
    ClientRig& r = Rig();
    Prepare(r, setup.stage);
    r.fake().lobby.present = !setup.lobbyGone;

    zindle::platform::LobbyMessageReader reader;
    std::vector<std::uint8_t> stream;  // since the lobby's connection last dropped
    std::vector<std::uint32_t> handed;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    for (std::size_t at = 0; at < input.size() && !r.c().ended;) {
        const std::uint8_t control = input[at++];
        if (control >= fz::kFirstTicks && control < fz::kFirstWait) {
            r.Tick(control - fz::kFirstTicks + 1);
        } else if (control >= fz::kFirstWait && control < fz::kLobbyDrops) {
            r.Advance(fz::kWaitMs[control - fz::kFirstWait]);
        } else if (control == fz::kLobbyDrops) {
            reader.DropPartial();
            stream.resize(stream.size() / 4 * 4);
        } else if (control == fz::kServerAccepts) {
            if (r.fake().socket.state == TcpSocket::kConnecting) r.fake().socket.Accept();
        } else if (control == fz::kServerHangsUp) {
            if (r.fake().socket.state == TcpSocket::kConnected) r.fake().socket.PeerClose();
        } else {
            const std::size_t n = std::min<std::size_t>(control & 0x3F, input.size() - at);
            const auto piece = input.subspan(at, n);
            at += n;
            stream.insert(stream.end(), piece.begin(), piece.end());
            reader.Append(piece);
            Check(reader.PartialSize() == stream.size() % 4, "an unfinished message waits for its bytes");
            while (const auto m = reader.Next()) {
                handed.push_back(*m);
                Handle(r, *m);
            }
        }
    }
    if (!r.c().ended) {
        Check(handed == Numbers(stream), "the reader hands out the stream's numbers, in order");
    }

    r.fake().lobby.present = true;
    const bool check = r.CheckDue(kResetCheckEvery);
    r.Reset();
    if (check) {
        r.CheckSameAsFresh("the lobby state of setup " + std::to_string(data[0]), [&setup](ClientRig& x) {
            Prepare(x, setup.stage);
            x.Advance(4000);
        });
    }
    return 0;
}

// libFuzzer target: the SOCKS5 handshake on the proxy's replies in arbitrary pieces.
//
// A client on the fake platform, built once per process (fuzz/common/client_rig.h), is
// told by the lobby to sit down again; its launch line sends it through a proxy, with or
// without a user name and password, to a game server named by address or by host name.
// The proxy takes the connection at once; the setup gives the replies that bring the
// handshake to each of its states, then the input's pieces arrive, with hang-ups and
// time passing between them.
//
// What the client does is compared with a model of the handshake written from the
// protocol (RFC 1928 and RFC 1929): the messages it sends, in order and byte for byte;
// the one message box of a refusal or a failure and the closed connection after it; and,
// once the tunnel stands, the login packet and every byte after the proxy's last reply
// (and none before) in the receive ring. How the replies are cut into pieces must not
// matter.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/client.h"
#include "common/client_rig.h"
#include "net/lobby_window.h"
#include "platform/tcp_socket.h"
#include "socks5_input.h"

namespace {

namespace fz = zindle::fuzz::socks5;
using zindle::fuzz::Check;
using zindle::fuzz::ClientRig;
using Bytes = std::vector<std::uint8_t>;
using zindle::platform::TcpSocket;

// [credentials][host name]
constexpr const char* kLines[2][2] = {
    {"alice$secret$10.1.2.3$4000$x$5$127.0.0.1$1080$$$1$Lobby T$C$$$",
     "alice$secret$game.example$4000$x$5$127.0.0.1$1080$$$1$Lobby T$C$$$"},
    {"alice$secret$10.1.2.3$4000$x$5$127.0.0.1$1080$bo$pwd$1$Lobby T$C$$$",
     "alice$secret$game.example$4000$x$5$127.0.0.1$1080$bo$pwd$1$Lobby T$C$$$"},
};

const Bytes kGreeting{5, 2, 0, 2};
const Bytes kNoCredentials{1, 0, 0};
const Bytes kCredentials{1, 2, 'b', 'o', 3, 'p', 'w', 'd'};
const Bytes kConnectAddress{5, 1, 0, 1, 10, 1, 2, 3, 15, 160};
const Bytes kConnectName{5, 1, 0, 3, 12, 'g', 'a', 'm', 'e', '.', 'e', 'x', 'a', 'm', 'p', 'l', 'e', 15, 160};
constexpr int kHandshakeBoundMs = 10000;

constexpr const char* kMethodRefused = "请求代理失败！";
constexpr const char* kCheckRefused = "代理服务器用户验证失败！";
constexpr const char* kConnectRefused = "通过代理连接主站失败！";
constexpr const char* kProxyLost = "连接代理服务器失败！";

// The handshake as the protocol has it.
class Model {
public:
    enum class Stage { Method, Check, Connect, Tunnel, Closed };

    Model(const fz::Setup& s, const Bytes& login) : setup_(s), login_(login) { sent.push_back(kGreeting); }

    void Byte(std::uint8_t b) {
        if (stage == Stage::Tunnel) {
            game.push_back(b);
            return;
        }
        if (stage == Stage::Closed) return;
        reply_.push_back(b);
        if (reply_.size() < ReplyLength()) return;
        switch (stage) {
            case Stage::Method:
                if (reply_[0] == 5 && reply_[1] == 2) {
                    Next(Stage::Check, setup_.credentials ? kCredentials : kNoCredentials);
                } else if (reply_[0] == 5 && reply_[1] == 0) {
                    Next(Stage::Connect, Connect());
                } else {
                    Refuse(kMethodRefused);
                }
                break;
            case Stage::Check:
                if (reply_[0] == 1 && reply_[1] == 0) {
                    Next(Stage::Connect, Connect());
                } else {
                    Refuse(kCheckRefused);
                }
                break;
            case Stage::Connect:
                // Success, with a bound address of a type whose length is known.
                if (reply_[0] == 5 && reply_[1] == 0 && (reply_[3] == 1 || reply_[3] == 3 || reply_[3] == 4)) {
                    Next(Stage::Tunnel, login_);
                    lobbyTold = true;
                } else {
                    Refuse(kConnectRefused);
                }
                break;
            default: break;
        }
    }
    void HangUp() {
        if (stage != Stage::Tunnel) dialogs.emplace_back(kProxyLost);
        stage = Stage::Closed;
    }
    void Wait(int ms) {
        elapsedMs_ += ms;
        if (elapsedMs_ >= kHandshakeBoundMs && InHandshake()) {
            dialogs.emplace_back(kProxyLost);
            stage = Stage::Closed;
        }
    }
    bool InHandshake() const { return stage == Stage::Method || stage == Stage::Check || stage == Stage::Connect; }
    int ProxyStep() const {
        switch (stage) {
            case Stage::Method: return 2;
            case Stage::Check: return 4;
            case Stage::Connect: return 6;
            default: return 7;
        }
    }

    Stage stage = Stage::Method;
    std::vector<Bytes> sent;
    std::vector<std::string> dialogs;
    Bytes game;  // after the last reply
    bool lobbyTold = false;

private:
    // The reply's whole length, as far as the bytes so far tell it.
    std::size_t ReplyLength() const {
        if (stage != Stage::Connect) return 2;
        if (reply_.size() < 4) return 4;
        switch (reply_[3]) {
            case 1: return 4 + 4 + 2;
            case 4: return 4 + 16 + 2;
            case 3: return reply_.size() < 5 ? 5 : 4 + 1 + std::size_t{reply_[4]} + 2;
            default: return 4;  // no length to wait for: the reply is judged on what it says
        }
    }
    const Bytes& Connect() const { return setup_.hostName ? kConnectName : kConnectAddress; }
    void Next(Stage s, const Bytes& message) {
        stage = s;
        reply_.clear();
        sent.push_back(message);
    }
    void Refuse(const char* text) {
        dialogs.emplace_back(text);
        stage = Stage::Closed;
    }

    fz::Setup setup_;
    Bytes login_;
    Bytes reply_;
    int elapsedMs_ = 0;
};

// Every this many inputs the rig checks that the reset after the input left nothing behind
// (every input with ZINDLE_FUZZ_SELF_TEST).
constexpr unsigned kResetCheckEvery = 64;

// The replies that bring the handshake to the setup's stage.
std::vector<Bytes> StageReplies(const fz::Setup& s) {
    std::vector<Bytes> out;
    if (s.stage >= 1) out.push_back({5, static_cast<std::uint8_t>(s.credentials ? 2 : 0)});
    if (s.stage >= 2 && s.credentials) out.push_back({1, 0});
    if (s.stage >= 3) out.push_back({5, 0, 0, 1, 127, 0, 0, 1, 0x9C, 0x40});
    return out;
}

void Reach(ClientRig& r, const fz::Setup& s) {
    for (const Bytes& reply : StageReplies(s)) r.Feed(reply);
}

ClientRig& RigFor(const fz::Setup& s) {
    static std::array<std::unique_ptr<ClientRig>, 4> rigs;
    auto& rig = rigs[(s.credentials ? 1u : 0u) + (s.hostName ? 2u : 0u)];
    if (!rig) {
        rig = std::make_unique<ClientRig>(
            zindle::fuzz::RigOptions{kLines[s.credentials ? 1 : 0][s.hostName ? 1 : 0], false, true});
    }
    return *rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const fz::Setup setup = fz::ReadSetup(data[0]);
    ClientRig& r = RigFor(setup);
    auto& c = r.c();
    auto& fake = r.fake();
    r.FromLobby(zindle::net::lobbymsg::LoggingIn);
    Check(!c.ended && fake.socket.state == TcpSocket::kConnected, "the proxy takes the connection");
    Model model(setup, Bytes(c.loginPacket.begin(), c.loginPacket.end()));

    const auto give = [&](std::span<const std::uint8_t> piece) {
        // A closed connection delivers nothing more.
        if (fake.socket.state != TcpSocket::kConnected) return;
        for (const std::uint8_t b : piece) model.Byte(b);
        r.Feed(piece);
    };
    for (const Bytes& reply : StageReplies(setup)) give(reply);

    const std::span<const std::uint8_t> input(data + 1, size - 1);
    for (std::size_t at = 0; at < input.size() && !c.ended;) {
        const std::uint8_t control = input[at++];
        if (control == fz::kHangUp) {
            if (fake.socket.state == TcpSocket::kConnected) {
                model.HangUp();
                fake.socket.PeerClose();
            }
        } else if (control >= fz::kFirstWait && control < fz::kFirstWait + fz::kWaitMs.size()) {
            // Time matters to the handshake only; the game's own packets are not this target's.
            if (model.InHandshake() && fake.socket.state == TcpSocket::kConnected) {
                const int ms = fz::kWaitMs[control - fz::kFirstWait];
                model.Wait(ms);
                r.Advance(ms);
            }
        } else if (control < fz::kHangUp) {
            const std::size_t n = std::min(fz::PieceLength(control), input.size() - at);
            give(input.subspan(at, n));
            at += n;
        }
    }

    Check(!c.ended, "the handshake never ends the program");
    Check(fake.socket.sent == model.sent, "the messages to the proxy, in order and byte for byte");
    std::vector<std::string> shown;
    for (const auto& [title, text] : fake.dialogs.shown) shown.push_back(text);
    Check(shown == model.dialogs, "one message box for a refusal or a lost proxy");
    const bool open = model.stage != Model::Stage::Closed;
    Check((fake.socket.state == TcpSocket::kConnected) == open, "a refused or lost handshake closes the connection");
    if (open) Check(c.proxy.proxyStep == model.ProxyStep(), "the handshake's step");
    Check(c.pump.directRecv == model.lobbyTold, "the socket is the game's once the tunnel stands, not before");
    const bool told = std::find(fake.lobby.posted.begin(), fake.lobby.posted.end(), zindle::net::lobbymsg::LoggedIn) !=
                      fake.lobby.posted.end();
    Check(told == model.lobbyTold, "the lobby hears of the tunnel");
    if (model.lobbyTold) {
        // Every byte after the last reply, and nothing of the handshake, is the game's.
        Check(c.recvRing.Waiting() == model.game.size(), "the game's bytes in the receive ring");
        zindle::net::PacketRing ring = c.recvRing;
        for (std::size_t from = 0; ring.HasPacket(); from += zindle::protocol::kPacketSize) {
            const auto p = ring.Take();
            Check(std::equal(p.begin(), p.end(), model.game.begin() + static_cast<std::ptrdiff_t>(from)),
                  "the game's bytes as they came");
        }
    } else {
        Check(c.recvRing.Waiting() == 0, "no byte of the handshake reaches the receive ring");
    }

    const bool check = r.CheckDue(kResetCheckEvery);
    r.Reset();
    if (check) {
        r.CheckSameAsFresh("the handshake of setup " + std::to_string(data[0]), [&setup](ClientRig& x) {
            x.FromLobby(zindle::net::lobbymsg::LoggingIn);
            Reach(x, setup);
            x.Advance(1000);
        });
    }
    return 0;
}

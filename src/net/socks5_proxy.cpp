#include "net/socks5_proxy.h"

#include <algorithm>
#include <charconv>

#include "client/client.h"
#include "net/lobby_window.h"
#include "net/socket_events.h"
#include "net/send_packet.h"
#include "protocol/cp936.h"

namespace zindle::net {

namespace {

constexpr const char* kTitle = "警告";

// Exactly `length` bytes: the text's characters one byte each, cut or padded with 0 to
// the length byte that precedes them, so the proxy finds the next field where it looks.
void AppendSingleByteText(std::vector<std::uint8_t>& out, const std::string& text, std::uint8_t length) {
    protocol::Cp936 cp;
    std::size_t n = 0;
    for (char32_t ch : protocol::Utf8ToCodePoints(text)) {
        if (n == length) break;
        const auto code = cp.EncodeChar(ch);
        out.push_back(code && code->size() == 1 ? static_cast<std::uint8_t>((*code)[0]) : 0);
        ++n;
    }
    out.insert(out.end(), length - n, 0);
}

// The four numbers of a dotted IPv4 address; nothing for anything else.
std::optional<std::array<std::uint8_t, 4>> DottedIpv4(const std::string& host) {
    std::array<std::uint8_t, 4> out{};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? host.find('.', pos) : host.size();
        if (end == std::string::npos || end == pos || end - pos > 3) return std::nullopt;
        int v = 0;
        const auto [ptr, ec] = std::from_chars(host.data() + pos, host.data() + end, v);
        if (ec != std::errc{} || ptr != host.data() + end || v > 255) return std::nullopt;
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
        pos = end + 1;
    }
    return out;
}

// Address types of a reply's bound address: IPv4, a name, IPv6.
bool KnownAddressType(std::uint8_t type) { return type == 1 || type == 3 || type == 4; }

void Send(client::Client& c, const std::vector<std::uint8_t>& bytes) { c.plat.socket.Send(bytes); }

void TellFailure(client::Client& c, const char* text) {
    auto& p = c.proxy;
    if (p.failureToldOnce && p.failureTold) return;
    p.failureTold = true;
    p.telling = true;
    c.plat.dialogs.MessageBox(kTitle, text);
    p.telling = false;
}

void Refuse(client::Client& c, const char* text) {
    TellFailure(c, text);
    c.plat.socket.Close();
}

// Drops the first `n` bytes of the handshake buffer, keeping what came after them.
void Consume(ProxyState& p, std::size_t n) {
    std::copy(p.buffer.begin() + static_cast<std::ptrdiff_t>(n), p.buffer.begin() + p.writeIndex, p.buffer.begin());
    p.writeIndex -= static_cast<std::uint32_t>(n);
}

void TunnelStands(client::Client& c) {
    if (c.proxy.deadline) c.proxy.deadline->Stop();
    c.proxy.writeIndex = 0;
    c.pump.directRecv = true;
    PostToLobby(c, lobbymsg::LoggedIn);
    auto& strip = c.tableWindow.strip[0];
    strip.Clear();
    strip.AddLine("连接代理服务器成功！");
    c.plat.socket.Send(c.loginPacket);
    c.pumpTimer->Start();
}

}  // namespace

std::vector<std::uint8_t> ProxyGreeting() { return {5, 2, 0, 2}; }

std::vector<std::uint8_t> ProxyUserPassword(const std::string& user, std::uint8_t userLen, const std::string& password,
                                            std::uint8_t passwordLen) {
    std::vector<std::uint8_t> out{1, userLen};
    AppendSingleByteText(out, user, userLen);
    out.push_back(passwordLen);
    AppendSingleByteText(out, password, passwordLen);
    return out;
}

std::vector<std::uint8_t> ProxyConnectRequest(const std::string& host, std::int16_t port) {
    std::vector<std::uint8_t> out{5, 1, 0};
    if (const auto ip = DottedIpv4(host)) {
        out.push_back(1);
        out.insert(out.end(), ip->begin(), ip->end());
    } else {
        const std::string name = host.substr(0, 255);
        out.push_back(3);
        out.push_back(static_cast<std::uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    const auto p = static_cast<std::uint16_t>(port);
    out.push_back(static_cast<std::uint8_t>(p >> 8));
    out.push_back(static_cast<std::uint8_t>(p & 0xFF));
    return out;
}

std::optional<std::size_t> ProxyReplyLength(int step, std::span<const std::uint8_t> received) {
    if (step == 2 || step == 4) return 2;
    if (step != 6) return std::nullopt;
    if (received.size() < 4) return std::nullopt;
    switch (received[3]) {
        case 1: return 10;  // IPv4 bound address
        case 4: return 22;  // IPv6
        case 3:
            if (received.size() < 5) return std::nullopt;
            return 7 + std::size_t{received[4]};
        default: return 4;  // unknown address type: act on what tells success or failure
    }
}

void ConnectToSock5Server(client::Client& c) {
    auto& s = c.plat.socket;
    ResetRings(c);
    c.pump.directRecv = false;
    c.proxy.writeIndex = 0;
    c.proxy.proxyStep = 0;
    if (s.State() != platform::TcpSocket::kClosed) s.Close();
    s.SetRemote(c.launch.proxyHost, c.launch.proxyPort);
    s.Connect();
    // A proxy that cannot be reached must not block the client for ever; one that refuses
    // the connection is reported at once.
    const auto attempting = [&] {
        const int state = s.State();
        return state == platform::TcpSocket::kResolving || state == platform::TcpSocket::kConnecting;
    };
    c.plat.waits.WaitUntil([&] { return c.ended || !attempting(); }, kProxyConnectWaitMs);
    client::ThrowIfEnded(c);
    if (s.State() != platform::TcpSocket::kConnected) {
        s.Close();
        TellFailure(c, "连接代理服务器失败！");
        return;
    }
    c.pump.loginSent = true;
    c.proxy.proxyStep = 1;
    SendProxyMessage(c);
    c.pump.Disconnect_Flag = true;
    c.pump.watchTick = 0;
    if (!c.proxy.deadline) {
        c.proxy.deadline = c.plat.timers.CreateTimer();
        c.proxy.deadline->onTimeout = [&c] {
            c.proxy.deadline->Stop();
            client::RunEvent(c, [&] {
                if (!c.pump.directRecv && c.plat.socket.State() == platform::TcpSocket::kConnected) {
                    ProxyHandshakeFailed(c);
                }
            });
        };
    }
    c.proxy.deadline->SetInterval(kProxyHandshakeMs);
    c.proxy.deadline->Start();
}

void ProxyHandshakeFailed(client::Client& c) {
    if (c.proxy.deadline) c.proxy.deadline->Stop();
    c.plat.socket.Close();
    TellFailure(c, "连接代理服务器失败！");
}

void SendProxyMessage(client::Client& c) {
    auto& p = c.proxy;
    switch (p.proxyStep) {
        case 1:
            // Whatever the proxy said before it was greeted answers nothing.
            p.writeIndex = 0;
            Send(c, ProxyGreeting());
            break;
        case 3:
            Send(c, ProxyUserPassword(c.launch.proxyUser, c.launch.proxyUserLen, c.launch.proxyPassword,
                                      c.launch.proxyPasswordLen));
            break;
        case 5: Send(c, ProxyConnectRequest(c.launch.serverHost, c.launch.serverPort)); break;
        default: return;
    }
    ++p.proxyStep;
}

void ProxyHandshakeStep(client::Client& c) {
    auto& p = c.proxy;
    const std::span<const std::uint8_t> got(p.buffer.data(), p.writeIndex);
    const auto length = ProxyReplyLength(p.proxyStep, got);
    if (!length || got.size() < *length) return;  // wait for the whole reply

    switch (p.proxyStep) {
        case 2:
            if (got[0] == 5 && (got[1] == 0 || got[1] == 2)) {
                p.proxyStep = got[1] == 2 ? 3 : 5;
                Consume(p, *length);
                SendProxyMessage(c);
            } else {
                Refuse(c, "请求代理失败！");
            }
            break;
        case 4:
            if (got[0] == 1 && got[1] == 0) {
                p.proxyStep = 5;
                Consume(p, *length);
                SendProxyMessage(c);
            } else {
                Refuse(c, "代理服务器用户验证失败！");
            }
            break;
        case 6:
            // Behind an address of unknown type the game's first byte cannot be found.
            if (got[0] == 5 && got[1] == 0 && KnownAddressType(got[3])) {
                p.proxyStep = 7;
                TunnelStands(c);
            } else {
                Refuse(c, "通过代理连接主站失败！");
            }
            break;
        default: break;
    }
}

void OnProxyBytes(client::Client& c, std::span<const std::uint8_t> bytes) {
    auto& p = c.proxy;
    // Byte by byte, so a reply glued to the next one or to the first game bytes is acted
    // on at its own end.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (p.writeIndex + 1 >= p.buffer.size()) {
            // No proxy says this much in a handshake.
            RestoreLobby(c);
            client::EndProgram(c);
        }
        p.buffer[p.writeIndex++] = bytes[i];
        ProxyHandshakeStep(c);
        if (c.pump.directRecv) {
            AppendToRing(c, bytes.subspan(i + 1));
            return;
        }
        if (c.plat.socket.State() != platform::TcpSocket::kConnected) return;  // refused
    }
}

}  // namespace zindle::net

// The real client binary reaching the game server through SOCKS5 proxies: Debian's
// microsocks and danted, and a proxy written here that answers in pieces or glues its
// connect reply to the server's first packet.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>
#include <ostream>

#include "peers.h"
#include "protocol/builders.h"
#include "protocol/packet.h"
#include "proxy_peers.h"

namespace zindle::e2e {
namespace {

// Waits for things a few processes take a moment to do; generous, it only bounds a failure.
constexpr int kPatienceMs = 20000;

// Like the direct line, but with the proxy's host, port, user and password fields filled in.
std::string Line(int serverPort, int proxyPort, const std::string& user, const std::string& password) {
    return "alice$secret$127.0.0.1$" + std::to_string(serverPort) + "$杭州$5$127.0.0.1$" + std::to_string(proxyPort) +
           "$" + user + "$" + password + "$1$Lobby T$My Table$$$";
}

QByteArray Raw(const protocol::Packet& p) {
    return QByteArray(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
}

// Each int is narrowed to one byte, so 127 or 0xFF stay single bytes.
QByteArray Raw(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

// Zero-filled apart from three bytes. The dump is expected to report 44 as lastDispatched and
// 0x12, 0x34 as echoTag [18,52].
protocol::Packet GamePacket() {
    protocol::Packet p{};
    p[3] = 44;
    p[260] = 0x12;
    p[261] = 0x34;
    return p;
}

class ProxyEndToEnd : public ::testing::Test {
protected:
    // A constructor cannot ASSERT, so a failed listen is only reported with EXPECT.
    ProxyEndToEnd() { EXPECT_NE(server.port, 0); }

    std::string DumpPath() const { return runtime.Path() + "/state.json"; }

    bool DumpHas(ClientProcess& client, const std::string& text) {
        return WaitFor([&] { return client.Dump().find(text) != std::string::npos; }, kPatienceMs);
    }

    // The server got the login packet and nothing else, the lobby heard of the login, and
    // a packet of the server's (sent now unless `alreadySent`) is the first one dispatched.
    void ExpectPlaysThroughTheTunnel(ClientProcess& client, bool alreadySent = false) {
        // Waits for at least 272 bytes, then requires the whole stream to equal the login packet.
        // Any extra byte or handshake leftover fails the check.
        ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; }, kPatienceMs)) << client.Stderr();
        const auto login = protocol::BuildLogin("alice", "secret");
        ASSERT_TRUE(login.has_value());
        EXPECT_EQ(server.received, Raw(*login)) << "nothing but the login packet reaches the server";
        EXPECT_TRUE(WaitFor([&] { return lobby.Saw(771); }, kPatienceMs));

        if (!alreadySent) server.Send(GamePacket());
        EXPECT_TRUE(DumpHas(client, "\"lastDispatched\":44")) << client.Dump();
        const std::string dump = client.Dump();
        // A count of exactly 1, followed by a comma, rules out proxy reply bytes having been
        // framed into a packet of their own.
        EXPECT_NE(dump.find("\"dispatchedCount\":1,"), std::string::npos) << "no handshake byte became a packet";
        EXPECT_NE(dump.find("\"echoTag\":[18,52]"), std::string::npos) << "the packet was framed off its start";
        EXPECT_NE(dump.find("连接代理服务器成功！"), std::string::npos);
        // A successful tunnel leaves no warning line on stderr.
        EXPECT_EQ(client.Stderr().find("zindle: 警告"), std::string::npos) << client.Stderr();
        EXPECT_EQ(client.Proc().state(), QProcess::Running);
    }

    // The player is told `text`; the server never sees the client, the lobby no login.
    void ExpectRefused(ClientProcess& client, const std::string& text, const std::string& proxyOutput = "") {
        const std::string line = "zindle: 警告: " + text;
        ASSERT_TRUE(WaitFor([&] { return client.Stderr().find(line) != std::string::npos; }, kPatienceMs))
            << client.Stderr() << "\n--- proxy ---\n" << proxyOutput;
        // Processes pending events so any bytes already at the fake server are read before
        // `received` is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(server.received.isEmpty());
        EXPECT_FALSE(lobby.Saw(771));
        EXPECT_EQ(client.Proc().state(), QProcess::Running) << "a refusal leaves the client at its table";
    }

    // Member order matters: runtime sets XDG_RUNTIME_DIR before the lobby listens.
    RuntimeDir runtime;
    FakeLobby lobby{"Lobby T"};
    FakeServer server;
};

// ---------------------------------------------------------------------------------------
// Debian's proxies

enum class Program { Microsocks, Danted };

// One Debian proxy run. A null refusal means the game must go on through the tunnel.
struct RealProxyCase {
    const char* name;
    Program program;
    bool auth;               // the proxy wants a user name and password
    bool rightPassword;      // the launch line carries the right one
    bool serverDown;         // nothing listens where the client asks the proxy to go
    const char* refusal;     // what the player is told, or nothing when the game goes on
    friend void PrintTo(const RealProxyCase& k, std::ostream* os) { *os << k.name; }
};

class ProxyThroughDebianProxies : public ProxyEndToEnd, public ::testing::WithParamInterface<RealProxyCase> {};

TEST_P(ProxyThroughDebianProxies, ReachesTheServerOrTellsWhy) {
    const auto& k = GetParam();
    const bool dante = k.program == Program::Danted;
    const std::string program = FindProgram(dante ? "danted" : "microsocks");
    if (program.empty()) {
        GTEST_FAIL() << (dante ? "danted (Debian package dante-server)" : "microsocks (Debian package microsocks)")
                     << " is not installed (scripts/test.sh installs it)";
    }

    const std::string password = "pw1";
    std::string user = "bob";
    std::optional<SystemAccount> account;
    // Only danted with auth needs a real system account. microsocks gets bob/pw1 on its command
    // line.
    if (k.auth && dante) {
        // danted checks user names against the system's accounts.
        account.emplace(password);
        if (!account->Made()) GTEST_FAIL() << "danted checks a system account, which could not be made: " << account->why;
        ASSERT_TRUE(account->why.empty()) << account->why;
        user = account->name;
    }

    // Only one of the two proxies is started. danted is optional because only its case constructs
    // it.
    std::optional<Danted> danted;
    ProxyProcess microsocks;
    int proxyPort = 0;
    if (dante) {
        danted.emplace(k.auth);
        ASSERT_TRUE(danted->Start(program)) << danted->Output();
        proxyPort = danted->Port();
    } else {
        // Start hands in the port to use; the lambda turns it into microsocks' listen address and
        // optional credentials.
        ASSERT_TRUE(microsocks.Start(program, [&](int port) {
            QStringList args{"-i", "127.0.0.1", "-p", QString::number(port)};
            if (k.auth) args << "-u" << QString::fromStdString(user) << "-P" << QString::fromStdString(password);
            return args;
        })) << microsocks.Output();
        proxyPort = microsocks.port;
    }
    const auto proxyOutput = [&] { return dante ? danted->Output() : microsocks.Output(); };

    // For server-down cases the client asks the proxy for a loopback port nobody listens on.
    const int serverPort = k.serverDown ? UnusedLoopbackPort() : server.port;
    // No user name when the proxy wants none; "wrong" replaces the password in the wrong-password
    // cases.
    ClientProcess client(Line(serverPort, proxyPort, k.auth ? user : "", k.rightPassword ? password : "wrong"),
                         DumpPath());
    if (k.refusal != nullptr) {
        ExpectRefused(client, k.refusal, proxyOutput());
    } else {
        ExpectPlaysThroughTheTunnel(client);
        // The proxy's output is attached only when a check already failed.
        if (HasFailure()) ADD_FAILURE() << "--- proxy ---\n" << proxyOutput();
    }
}

// Four cases for each program: no auth, right password, wrong password, server down.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyThroughDebianProxies,
    ::testing::Values(
        RealProxyCase{"microsocks_without_auth", Program::Microsocks, false, true, false, nullptr},
        RealProxyCase{"microsocks_user_password", Program::Microsocks, true, true, false, nullptr},
        RealProxyCase{"microsocks_wrong_password", Program::Microsocks, true, false, false, "代理服务器用户验证失败！"},
        RealProxyCase{"microsocks_server_down", Program::Microsocks, false, true, true, "通过代理连接主站失败！"},
        RealProxyCase{"danted_without_auth", Program::Danted, false, true, false, nullptr},
        RealProxyCase{"danted_user_password", Program::Danted, true, true, false, nullptr},
        RealProxyCase{"danted_wrong_password", Program::Danted, true, false, false, "代理服务器用户验证失败！"},
        RealProxyCase{"danted_server_down", Program::Danted, false, true, true, "通过代理连接主站失败！"}),
    [](const ::testing::TestParamInfo<RealProxyCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------
// The scripted proxy

struct ScriptCase {
    const char* name;
    ScriptedProxy::Script script;
    friend void PrintTo(const ScriptCase& k, std::ostream* os) { *os << k.name; }
};

// bob/pw1 match the launch line. The method is what the proxy chooses from the client's greeting.
ScriptedProxy::Script MakeScript(std::uint8_t method, ScriptedProxy::Bound bound, bool trickle, bool glue) {
    ScriptedProxy::Script s;
    s.method = method;
    s.user = "bob";
    s.password = "pw1";
    s.bound = bound;
    s.trickle = trickle;
    s.glueFirstPacket = glue;
    return s;
}

class ProxyScripted : public ProxyEndToEnd, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ProxyScripted, EveryReplyReadWholeAndGameBytesBehindItKept) {
    const auto& script = GetParam().script;
    ScriptedProxy proxy(script);
    ASSERT_NE(proxy.port, 0);
    ClientProcess client(Line(server.port, proxy.port, "bob", "pw1"), DumpPath());

    // The server's packet must already be on its way, so the proxy can send it glued to its
    // connect reply.
    if (script.glueFirstPacket) {
        // The server speaks first; the proxy holds its connect reply until it can send the
        // server's packet in the same write.
        ASSERT_TRUE(WaitFor([&] { return server.Connected(); }, kPatienceMs)) << client.Stderr();
        server.Send(GamePacket());
    }
    // alreadySent is true for glued cases, so the packet is not sent twice.
    ExpectPlaysThroughTheTunnel(client, script.glueFirstPacket);

    // SOCKS5 greeting: version 5, two methods, 0 (no auth) and 2 (user name and password).
    std::vector<QByteArray> expected{Raw({5, 2, 0, 2})};
    // The user name and password sub-negotiation, version 1, runs only when the proxy picked
    // method 2.
    if (script.method == 2) expected.push_back(Raw({1, 3, 'b', 'o', 'b', 3, 'p', 'w', '1'}));
    expected.push_back(Raw({5, 1, 0, 1, 127, 0, 0, 1, (server.port >> 8) & 0xFF, server.port & 0xFF}));
    EXPECT_EQ(proxy.requests, expected);
}

using Bound = ScriptedProxy::Bound;

// Trickled cases split every reply into pieces; glued cases join the connect reply with the first
// game packet. The choice of method and bound address type varies across cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyScripted,
    ::testing::Values(ScriptCase{"pieces_credentials_ipv4", MakeScript(2, Bound::Ipv4, true, false)},
                      ScriptCase{"pieces_no_auth_name", MakeScript(0, Bound::Name, true, false)},
                      ScriptCase{"pieces_credentials_ipv6", MakeScript(2, Bound::Ipv6, true, false)},
                      ScriptCase{"glued_credentials_ipv4", MakeScript(2, Bound::Ipv4, false, true)},
                      ScriptCase{"glued_no_auth_ipv6", MakeScript(0, Bound::Ipv6, false, true)},
                      ScriptCase{"glued_credentials_name", MakeScript(2, Bound::Name, false, true)}),
    [](const ::testing::TestParamInfo<ScriptCase>& p) { return std::string(p.param.name); });

TEST_F(ProxyEndToEnd, ProxyRefusingEveryMethodIsReported) {
    // 0xFF in SOCKS5 means no offered method is acceptable.
    ScriptedProxy proxy(MakeScript(255, Bound::Ipv4, false, false));
    // No dump path is given: only stderr is checked.
    ClientProcess client(Line(server.port, proxy.port, "bob", "pw1"));
    ExpectRefused(client, "请求代理失败！");
    // After the refused greeting the client must send nothing more.
    EXPECT_EQ(proxy.requests, std::vector<QByteArray>{Raw({5, 2, 0, 2})}) << "nothing after a refused greeting";
}

TEST_F(ProxyEndToEnd, ProxyPortWithNobodyListeningIsReported) {
    // Nothing listens at the proxy address, so the connection itself fails.
    ClientProcess client(Line(server.port, UnusedLoopbackPort(), "bob", "pw1"));
    ExpectRefused(client, "连接代理服务器失败！");
}

}  // namespace
}  // namespace zindle::e2e

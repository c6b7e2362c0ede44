// The real client binary, offscreen, against a lobby and a game server written here.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "peers.h"
#include "protocol/packet.h"

namespace zindle::e2e {
namespace {

constexpr std::uint32_t kRestore = 61728;

// The process (not a zombie) running the program at `path`; 0 when there is none.
qint64 ProcessOf(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) != path || error) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') continue;
        return std::stoll(name);
    }
    return 0;
}

std::string Line(int port, const std::string& title = "Lobby T") {
    return "alice$secret$127.0.0.1$" + std::to_string(port) + "$杭州$0$$0$$$1$" + title + "$My Table$$$";
}

class ClientBinary : public ::testing::Test {
protected:
    RuntimeDir runtime;
};

TEST_F(ClientBinary, LogsInAfterTellingTheLobbyAndDispatchesTheServersPackets) {
    FakeLobby lobby("Lobby T");
    FakeServer server;
    ASSERT_NE(server.port, 0);
    const std::string dump = runtime.Path() + "/state.json";
    ClientProcess client(Line(server.port), dump);

    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << client.Stderr();
    ASSERT_EQ(server.received.size(), 272u) << "nothing but the login packet";
    protocol::Packet expected{};
    expected[3] = 18;
    expected[14] = 1;
    for (std::size_t i = 0; i < 5; ++i) expected[16 + i] = static_cast<std::uint8_t>("alice"[i]);
    for (std::size_t i = 0; i < 6; ++i) expected[32 + i] = static_cast<std::uint8_t>("secret"[i]);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(expected.data()), 272), server.received);

    ASSERT_TRUE(WaitFor([&] { return lobby.Saw(771); }));
    ASSERT_GE(lobby.received.size(), 3u);
    EXPECT_EQ(lobby.received.front(), kRestore);
    EXPECT_TRUE(lobby.Saw(22));
    EXPECT_EQ(lobby.received.back(), 771u) << "771 follows the last login try";

    protocol::Packet p{};
    p[3] = 44;
    p[260] = 0x12;
    p[261] = 0x34;
    server.Send(p);
    EXPECT_TRUE(WaitFor([&] { return client.Dump().find("\"lastDispatched\":44") != std::string::npos; }))
        << client.Dump();
    EXPECT_NE(client.Dump().find("\"echoTag\":[18,52]"), std::string::npos);
    EXPECT_EQ(client.Dump().find("secret"), std::string::npos);
}

TEST_F(ClientBinary, AnswersTheLobbysOrdersOverTheChannel) {
    FakeLobby lobby("Lobby T");
    FakeServer server;
    ClientProcess client(Line(server.port));
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << client.Stderr();
    ASSERT_TRUE(WaitFor([&] { return lobby.Saw(771); }));

    const auto answer = [&](std::uint32_t order) {
        lobby.received.clear();
        lobby.Send(order);
        return WaitFor([&] { return !lobby.received.empty(); }, 5000) ? lobby.received.front() : 0u;
    };
    EXPECT_EQ(answer(771), 1126u) << "the login is under way";

    protocol::Packet accepted{};
    accepted[3] = 18;
    accepted[15] = 1;
    server.Send(accepted);
    ASSERT_TRUE(WaitFor([&] { return lobby.Saw(771); }));
    EXPECT_EQ(answer(1125), 1024u) << "no hand in progress";

    server.received.clear();
    EXPECT_EQ(answer(771), 1024u) << "between hands the client leaves";
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; }));
    EXPECT_EQ(server.received[3], 16);
    EXPECT_EQ(server.received[15], 0);

    server.received.clear();
    lobby.Send(22);  // sit at the table again
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << client.Stderr();
    EXPECT_EQ(server.received[3], 18);
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

// Logged in and taken at the table by the server: the login packet out, the reply in,
// and the lobby told (771 once for the packet, once for the reply).
void SitDown(FakeLobby& lobby, FakeServer& server, ClientProcess& client) {
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << client.Stderr();
    protocol::Packet accepted{};
    accepted[3] = 18;
    accepted[15] = 1;
    server.Send(accepted);
    ASSERT_TRUE(WaitFor([&] { return std::count(lobby.received.begin(), lobby.received.end(), 771u) >= 2; }))
        << client.Stderr();
}

// The commands of the whole packets in `bytes`, in order.
std::vector<int> Commands(const QByteArray& bytes) {
    std::vector<int> out;
    for (qsizetype k = 0; k + 272 <= bytes.size(); k += 272) out.push_back(static_cast<std::uint8_t>(bytes[k + 3]));
    return out;
}

// The connection drops at the table: the client connects again by itself and asks to be
// taken back with a rejoin request on the new connection.
void DropAndRejoin(FakeServer& server, ClientProcess& client) {
    server.Drop();
    const auto rejoinRequests = [&] {
        const std::vector<int> commands = Commands(server.lastReceived);
        return std::count(commands.begin(), commands.end(), 28);
    };
    ASSERT_TRUE(WaitFor([&] { return server.connections == 2 && rejoinRequests() == 1; }, 15000))
        << client.Stderr();
}

// After a rejoin the lobby can take the player away between hands again: its 771 is
// answered as a leave, not as "login under way", and the leave packet goes out.
TEST_F(ClientBinary, AfterARejoinTheLobbyTakesThePlayerAwayBetweenHands) {
    FakeLobby lobby("Lobby T");
    FakeServer server;
    const std::string dump = runtime.Path() + "/state.json";
    ClientProcess client(Line(server.port), dump);
    SitDown(lobby, server, client);
    DropAndRejoin(server, client);
    protocol::Packet back{};
    back[3] = 29;
    back[15] = 1;
    server.Send(back);
    ASSERT_TRUE(WaitFor([&] { return client.Dump().find("\"rejoined\":true") != std::string::npos; })) << client.Dump();

    lobby.received.clear();
    lobby.Send(771);
    ASSERT_TRUE(WaitFor([&] { return !lobby.received.empty(); }, 5000));
    EXPECT_EQ(lobby.received.front(), 1024u) << "1126: the client still says its login is under way";
    const auto leaves = [&] {
        const std::vector<int> commands = Commands(server.lastReceived);
        return std::count(commands.begin(), commands.end(), 16);
    };
    ASSERT_TRUE(WaitFor([&] { return leaves() == 1; }, 5000))
        << "no leave packet reached the server";
    for (qsizetype k = 0; k + 272 <= server.lastReceived.size(); k += 272) {
        if (server.lastReceived[k + 3] == 16) {
            EXPECT_EQ(server.lastReceived[k + 15], 0) << "a leave, not a ready";
        }
    }
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

// A refused rejoin ends the client, but only after its message was answered (headless, the
// box closes itself after its time-out).
TEST_F(ClientBinary, ARefusedRejoinTellsThePlayerBeforeTheClientEnds) {
    FakeLobby lobby("Lobby T");
    FakeServer server;
    ClientProcess client(Line(server.port));
    SitDown(lobby, server, client);
    DropAndRejoin(server, client);
    lobby.received.clear();
    protocol::Packet refused{};
    refused[3] = 29;
    server.Send(refused);
    ASSERT_TRUE(client.WaitExit(5000));
    EXPECT_NE(client.Stderr().find(": 重连服务器失败，退出后请重新入座！"), std::string::npos) << client.Stderr();
    EXPECT_TRUE(lobby.Saw(kRestore));
}

// The lobby's order to sit again while seated closes the connection on purpose, and the
// new one may take seconds to stand: that is no drop. The client waits for it and logs in
// with a login packet, alone, not with a rejoin request behind a keep-alive.
TEST_F(ClientBinary, SittingAgainOverASlowConnectionLogsInAndDoesNotRejoin) {
    FakeLobby lobby("Lobby T");
    FakeServer server;
    const std::string dump = runtime.Path() + "/state.json";
    ClientProcess client(Line(server.port), dump);
    SitDown(lobby, server, client);

    server.Hold();
    lobby.Send(22);
    WaitFor([] { return false; }, 4500);  // past a reconnection's first attempt
    ASSERT_EQ(server.connections, 1) << "the new connection stood at once: nothing slow here";
    EXPECT_NE(client.Dump().find("\"reconnecting\":false"), std::string::npos) << "taken for a drop";
    server.Release();
    ASSERT_TRUE(WaitFor([&] { return server.connections == 2 && server.lastReceived.size() >= 272; }, 10000))
        << client.Stderr() << client.Dump();
    EXPECT_EQ(Commands(server.lastReceived), std::vector<int>{18}) << "the login packet alone";
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

// A server that writes far more than the receive ring holds in one go: the client takes it
// as it drains the ring, dispatches every packet in order and stays.
TEST_F(ClientBinary, ABurstOfPacketsIsTakenAsTheRingDrains) {
    FakeLobby lobby("Lobby T");
    FakeServer server;
    const std::string dump = runtime.Path() + "/state.json";
    ClientProcess client(Line(server.port), dump);
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << client.Stderr();

    std::vector<protocol::Packet> burst;
    for (int i = 0; i < 400; ++i) {
        protocol::Packet p{};
        p[3] = static_cast<std::uint8_t>(40 + i % 9);
        p[260] = static_cast<std::uint8_t>(i);
        p[261] = static_cast<std::uint8_t>(i >> 8);
        burst.push_back(p);
    }
    burst.back()[3] = 50;
    server.SendAll(burst);
    const auto count = [&] {
        const auto at = client.Dump().find("\"dispatchedCount\":");
        return at == std::string::npos ? -1 : std::atoi(client.Dump().c_str() + at + 18);
    };
    ASSERT_TRUE(WaitFor([&] { return count() >= 400 || client.Proc().state() != QProcess::Running; }, 60000))
        << client.Stderr() << client.Dump().substr(0, 600);
    EXPECT_EQ(client.Proc().state(), QProcess::Running) << "the client ended over a burst";
    EXPECT_EQ(count(), 400);
    EXPECT_NE(client.Dump().find("\"lastDispatched\":50"), std::string::npos);
    EXPECT_NE(client.Dump().find("\"echoTag\":[143,1]"), std::string::npos) << "the last packet came last";
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(lobby.received.begin(), lobby.received.end(), kRestore), 1)
        << "the lobby is handed back only at the start";
}

// The lobby goes away without a word: the client tells the server it leaves, and ends.
TEST_F(ClientBinary, WhenTheLobbysChannelClosesTheClientLeavesAndEnds) {
    auto lobby = std::make_unique<FakeLobby>("Lobby T");
    FakeServer server;
    ClientProcess client(Line(server.port));
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << client.Stderr();
    protocol::Packet accepted{};
    accepted[3] = 18;
    accepted[15] = 1;
    server.Send(accepted);
    ASSERT_TRUE(WaitFor([&] { return lobby->received.size() >= 4 && lobby->received.back() == 771; }));
    server.received.clear();

    lobby.reset();
    ASSERT_TRUE(client.WaitExit(5000)) << "the client stays without its lobby";
    ASSERT_GE(server.received.size(), 272);
    EXPECT_EQ(server.received[3], 16);
    EXPECT_EQ(server.received[15], 0) << "the leave packet went out first";
}

// The lobby stand-in killed outright: the client it launched goes too, after telling the
// server it leaves.
TEST_F(ClientBinary, AKilledLobbyStandInTakesItsClientAlong) {
    FakeServer server;
    const std::string program = CopyClientInto(runtime.Path() + "/program");
    QProcess lobby;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZINDLE_DIALOG_TIMEOUT_MS", "100");
    env.insert("ZINDLE_LOBBY_CREDENTIAL", "secret");
    lobby.setProcessEnvironment(env);
    QByteArray said;
    QObject::connect(&lobby, &QProcess::readyReadStandardOutput, [&] { said += lobby.readAllStandardOutput(); });
    lobby.start(ZINDLE_LOBBY_BINARY, {"--headless", "--title", "Lobby K", "--port", QString::number(server.port),
                                      "--client", QString::fromStdString(program)});
    ASSERT_TRUE(lobby.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << said.toStdString();
    protocol::Packet accepted{};
    accepted[3] = 18;
    accepted[15] = 1;
    server.Send(accepted);
    ASSERT_TRUE(WaitFor([&] { return said.count("received 771") >= 2; })) << said.toStdString();
    const qint64 clientPid = ProcessOf(program);
    ASSERT_GT(clientPid, 0);
    server.received.clear();

    ::kill(static_cast<pid_t>(lobby.processId()), SIGKILL);
    lobby.waitForFinished(5000);
    EXPECT_TRUE(WaitFor([&] { return ProcessOf(program) == 0; }, 5000)) << "the client outlived its lobby";
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; }, 1000));
    EXPECT_EQ(server.received[3], 16);
    EXPECT_EQ(server.received[15], 0) << "the leave packet went out first";
    if (const qint64 left = ProcessOf(program)) ::kill(static_cast<pid_t>(left), SIGKILL);
}

TEST_F(ClientBinary, EmptyLineTellsThePlayerAndLeavesTheLobbyAlone) {
    FakeLobby lobby("Quillon山庄");
    ClientProcess client("");
    ASSERT_TRUE(client.WaitExit());
    EXPECT_NE(client.Stderr().find("zindle: 警告: 本游戏需从游戏大厅中启动！"), std::string::npos) << client.Stderr();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lobby.received.empty());
}

struct BadLine {
    const char* name;
    std::string line;
};

class ClientBinaryBadLine : public ClientBinary, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ClientBinaryBadLine, RestoresTheLobbyAndExits) {
    FakeLobby lobby("Lobby T");
    ClientProcess client(GetParam().line);
    ASSERT_TRUE(client.WaitExit());
    EXPECT_TRUE(WaitFor([&] { return lobby.Saw(kRestore); })) << client.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientBinaryBadLine,
                         ::testing::Values(BadLine{"fourteen_fields", "alice$secret$127.0.0.1$4000$x$0$$0$$$1$Lobby T$C$$"},
                                           BadLine{"port_32768", "alice$secret$127.0.0.1$32768$x$0$$0$$$1$Lobby T$C$$$"}),
                         [](const ::testing::TestParamInfo<BadLine>& p) { return std::string(p.param.name); });

TEST_F(ClientBinary, WithoutALobbyTheClientExits) {
    ClientProcess client(Line(4000));
    EXPECT_TRUE(client.WaitExit());
}

TEST_F(ClientBinary, SecondInstanceSaysSoAndRestoresTheLobby) {
    FakeLobby lobby("Lobby T");
    FakeServer server;
    ClientProcess first(Line(server.port));
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << first.Stderr();
    lobby.received.clear();

    ClientProcess second(Line(server.port));
    ASSERT_TRUE(second.WaitExit());
    EXPECT_NE(second.Stderr().find("zindle: 警告: Quillon斗地主已经运行！"), std::string::npos) << second.Stderr();
    EXPECT_TRUE(WaitFor([&] { return lobby.Saw(kRestore); }));
    EXPECT_EQ(first.Proc().state(), QProcess::Running);
}

// zindle.ini beside the client as a FIFO once hung the start-up, as a link to /dev/zero
// ended it: either is a file without the operator's site, and the client logs in.
TEST_F(ClientBinary, AConfigurationFileThatIsNoRegularFileIsPassedOver) {
    const std::function<void(const std::string&)> plants[] = {
        [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
        [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
    };
    for (std::size_t i = 0; i < std::size(plants); ++i) {
        SCOPED_TRACE(i == 0 ? "a FIFO" : "a link to /dev/zero");
        const std::string folder = runtime.Path() + "/program" + std::to_string(i);
        ClientOptions options;
        options.binary = CopyClientInto(folder);
        plants[i](folder + "/zindle.ini");
        FakeLobby lobby("Lobby T");
        FakeServer server;
        ClientProcess client(Line(server.port), "", options);
        EXPECT_TRUE(WaitFor([&] { return server.received.size() >= 272; })) << "no login: " << client.Stderr();
        EXPECT_EQ(client.Proc().state(), QProcess::Running) << client.Stderr();
    }
}

}  // namespace
}  // namespace zindle::e2e

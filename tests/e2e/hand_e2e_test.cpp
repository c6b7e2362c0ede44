// The real client at the reference server's table with two bots, until a hand is dealt.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstring>
#include <memory>
#include <vector>

#include "dump_json.h"
#include "peers.h"
#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/packet.h"
#include "protocol/server_messages.h"

namespace zindle::e2e {
namespace {

// A second player with its own connection: it sits down and leaves again, which tells
// the players at the table that a seat came free.
class PassingPlayer {
public:
    explicit PassingPlayer(int port) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
        socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    }
    bool LogIn() {
        if (!WaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; })) return false;
        Write(*protocol::BuildLogin("passer", "secret"));
        return WaitFor([this] { return Has(protocol::cmd::PlayerInfo); });
    }
    void Leave() {
        std::uint8_t seat = 0;
        for (const auto& p : Received()) {
            if (p[protocol::kCommandOffset] == protocol::cmd::PlayerInfo) {
                seat = p[protocol::player_info::kReceiverSeat];
                break;
            }
        }
        Write(protocol::BuildReadyOrLeave(seat, false));
    }

private:
    std::vector<protocol::Packet> Received() const {
        std::vector<protocol::Packet> out;
        const auto whole = static_cast<std::size_t>(received_.size()) / protocol::kPacketSize;
        for (std::size_t k = 0; k < whole; ++k) {
            protocol::Packet p{};
            std::memcpy(p.data(), received_.constData() + k * protocol::kPacketSize, protocol::kPacketSize);
            out.push_back(p);
        }
        return out;
    }
    bool Has(std::uint8_t command) const {
        for (const auto& p : Received()) {
            if (p[protocol::kCommandOffset] == command) return true;
        }
        return false;
    }
    void Write(const protocol::Packet& p) {
        socket_.write(reinterpret_cast<const char*>(p.data()), static_cast<qint64>(p.size()));
        socket_.flush();
    }

    QTcpSocket socket_;
    QByteArray received_;
};

int NamedSeats(const QJsonObject& dump) {
    int n = 0;
    for (const auto seat : dump["table"].toObject()["seats"].toArray()) n += seat.toObject()["name"].toString().isEmpty() ? 0 : 1;
    return n;
}

bool HandDealt(const QJsonObject& dump) {
    return dump["table"].toObject()["inHand"].toBool() && dump["net"].toObject()["threadIndex"].toDouble() != 0;
}

// The reference server with two bots on a free port, and a lobby for the client.
class HandEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(ZINDLE_SERVER_BINARY)) GTEST_FAIL() << "no reference server built at " ZINDLE_SERVER_BINARY;
        port = FreePort();
        ASSERT_NE(port, 0);
        server = std::make_unique<ServerProcess>(port, runtime.Path(), serverArgs);
        ASSERT_TRUE(WaitFor([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            return probe.waitForConnected(200);
        })) << server->Log();
    }

    std::string Line(int toPort, const std::string& caption = "T") const {
        return "alice$secret$127.0.0.1$" + std::to_string(toPort) + "$杭州$0$$0$$$1$Lobby T$" + caption + "$$$";
    }

    QStringList serverArgs{"--bots", "2", "--seed", "7", "--bot-think", "300"};
    RuntimeDir runtime;
    FakeLobby lobby{"Lobby T"};
    int port = 0;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(HandEndToEnd, TheClientSitsWithTwoBotsDeclaresReadyAndIsDealtAHand) {

    const std::string dumpPath = runtime.Path() + "/state.json";
    ClientProcess client(AliceLine(port),
                         dumpPath);
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000))
        << client.Stderr() << server->Log() << client.Dump();
    const QJsonObject seated = Parse(client.Dump());
    EXPECT_TRUE(lobby.Saw(61472)) << "the table is full: the lobby is minimised";
    const auto seats = seated["table"].toObject()["seats"].toArray();
    EXPECT_EQ(seats[0].toObject()["name"].toString(), "alice");
    EXPECT_EQ(seats[0].toObject()["unick"].toString(), "alice");
    EXPECT_NE(seats[0].toObject()["seatBit"].toInt(), 0);
    for (const auto seat : seats) EXPECT_GT(seat.toObject()["ucoin"].toDouble(), 0);

    // The start button cannot be reached from here; a player passing through the table
    // opens the client's ready countdown, which declares it ready by itself.
    PassingPlayer passer(port);
    ASSERT_TRUE(passer.LogIn()) << server->Log();
    passer.Leave();

    ASSERT_TRUE(WaitFor([&] { return HandDealt(Parse(client.Dump())); }, 45000))
        << client.Stderr() << server->Log() << client.Dump();
    const QJsonObject dealt = Parse(client.Dump());
    EXPECT_EQ(NamedSeats(dealt), 3);
    const QJsonObject table = dealt["table"].toObject();
    EXPECT_TRUE(table["startButtonLocked"].toBool()) << "locked until the hand is settled";
    EXPECT_EQ(table["strWealthMutiple"].toString(), "1");
    EXPECT_EQ(table["startCash"].toArray()[0].toString(), "10000金币");
    EXPECT_TRUE(lobby.Saw(1127)) << "the lobby heard that a hand started";
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

// A TCP relay between the client and the server that the test can cut, as a network
// would: at once, or some bytes into a packet the server sends. While it holds, the
// client's new connections are taken but reach the server only when it is released. It
// notes the commands the client sends.
class Relay {
public:
    explicit Relay(int serverPort) : serverPort_(serverPort) {
        port = FreePort();
        server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* down = server_.nextPendingConnection()) {
                ++connections;
                auto* link = new Link{down, nullptr, {}, 0};
                links_.push_back(link);
                QObject::connect(down, &QTcpSocket::readyRead, [this, link] {
                    const QByteArray bytes = link->down->readAll();
                    fromClient_ += bytes;
                    if (link->up != nullptr && link->up->state() == QAbstractSocket::ConnectedState) {
                        link->up->write(bytes);
                    } else {
                        link->pending += bytes;
                    }
                });
                if (!holding_) Open(*link);
            }
        });
    }
    ~Relay() {
        for (Link* link : links_) delete link;
    }
    // Drops every open connection at once, both ways.
    void Cut() {
        for (Link* link : links_) {
            if (link->up != nullptr) link->up->abort();
            if (link->down->state() != QAbstractSocket::UnconnectedState) link->down->abort();
        }
    }
    // Closes the connection to the client `bytes` bytes into the next packet the server
    // sends on it after `whole` packets, and the server's end with it.
    void CutInto(int whole, int bytes) {
        cutAt_ = static_cast<qint64>(whole) * protocol::kPacketSize + bytes;
    }
    // New connections wait until Release.
    void Hold() { holding_ = true; }
    void Release() {
        holding_ = false;
        for (Link* link : links_) {
            if (link->up == nullptr && link->down->state() == QAbstractSocket::ConnectedState) Open(*link);
        }
    }
    // Commands the client sent, frame by frame from the start of each connection.
    int Count(std::uint8_t command) const {
        int n = 0;
        for (qsizetype k = 0; k + 272 <= fromClient_.size(); k += 272) {
            if (static_cast<std::uint8_t>(fromClient_[k + 3]) == command) ++n;
        }
        return n;
    }

    int port = 0;
    int connections = 0;

private:
    struct Link {
        QTcpSocket* down;
        QTcpSocket* up = nullptr;
        QByteArray pending;
        qint64 forwarded = 0;
    };
    void Open(Link& link) {
        link.up = new QTcpSocket(link.down);
        QTcpSocket* up = link.up;
        QObject::connect(up, &QTcpSocket::connected, [&link] {
            link.up->write(link.pending);
            link.pending.clear();
        });
        QObject::connect(up, &QTcpSocket::readyRead, [this, &link] { FromServer(link); });
        up->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(serverPort_));
    }
    void FromServer(Link& link) {
        QByteArray bytes = link.up->readAll();
        const bool cut = cutAt_ >= 0 && link.forwarded + bytes.size() >= cutAt_;
        if (cut) bytes.truncate(cutAt_ - link.forwarded);
        link.down->write(bytes);
        link.forwarded += bytes.size();
        if (!cut) return;
        cutAt_ = -1;
        // The client sees the connection end after the first bytes of the packet.
        link.down->disconnectFromHost();
        link.up->abort();
    }

    int serverPort_;
    QTcpServer server_;
    std::vector<Link*> links_;
    QByteArray fromClient_;
    qint64 cutAt_ = -1;
    bool holding_ = false;
};

std::vector<std::string> StripLines(const QJsonObject& dump, int index) {
    std::vector<std::string> lines;
    for (const auto window : dump["windows"].toArray()) {
        for (const auto control : window.toObject()["controls"].toArray()) {
            const QJsonObject o = control.toObject();
            if (o["name"].toString() != QString("Sysmsg(%1)").arg(index)) continue;
            for (const auto line : o["lines"].toArray()) lines.push_back(line.toString().toStdString());
            return lines;
        }
    }
    return lines;
}

TEST_F(HandEndToEnd, ADroppedConnectionMidHandIsRestoredByTheClientItself) {
    Relay relay(port);
    ASSERT_NE(relay.port, 0);

    const std::string dumpPath = runtime.Path() + "/state.json";
    ClientProcess client("alice$secret$127.0.0.1$" + std::to_string(relay.port) + "$杭州$0$$0$$$1$Lobby T$T$$$",
                         dumpPath);
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000)) << server->Log();
    PassingPlayer passer(port);
    ASSERT_TRUE(passer.LogIn()) << server->Log();
    passer.Leave();
    ASSERT_TRUE(WaitFor([&] { return HandDealt(Parse(client.Dump())); }, 45000)) << server->Log() << client.Dump();
    const double thread = Parse(client.Dump())["net"].toObject()["threadIndex"].toDouble();

    relay.Cut();
    ASSERT_TRUE(WaitFor([&] { return Parse(client.Dump())["net"].toObject()["rejoined"].toBool(); }, 20000))
        << client.Stderr() << server->Log() << client.Dump();
    EXPECT_EQ(relay.Count(protocol::cmd::RejoinRequest), 1);
    EXPECT_EQ(relay.connections, 2);
    const QJsonObject back = Parse(client.Dump());
    EXPECT_TRUE(back["net"].toObject()["inTable"].toBool());
    EXPECT_EQ(back["net"].toObject()["threadIndex"].toDouble(), thread);
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
    EXPECT_TRUE(client.Stderr().find("zindle:") == std::string::npos) << client.Stderr();
}

// The connection breaks a few bytes into a packet: the bytes of the broken connection stay
// out of the new one, so the rejoin reply is read as such and the client is back.
class CutMidPacket : public HandEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(CutMidPacket, TheClientIsTakenBackOnAConnectionOfItsOwn) {
    Relay relay(port);
    ASSERT_NE(relay.port, 0);
    // The login reply and the player's own seat arrive whole; the next packet (the first
    // bot's seat) is cut.
    relay.CutInto(2, GetParam());
    const std::string dumpPath = runtime.Path() + "/state.json";
    ClientProcess client(Line(relay.port), dumpPath);
    ASSERT_TRUE(WaitFor([&] { return Parse(client.Dump())["net"].toObject()["rejoined"].toBool(); }, 30000))
        << client.Stderr() << server->Log() << client.Dump();
    EXPECT_EQ(relay.connections, 2);
    EXPECT_EQ(relay.Count(protocol::cmd::RejoinRequest), 1);
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000)) << client.Dump();
    const QJsonObject back = Parse(client.Dump());
    EXPECT_TRUE(back["net"].toObject()["inTable"].toBool());
    EXPECT_EQ(StripLines(back, 0), std::vector<std::string>{"游戏将在15秒内开始"});
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(BytesIntoThePacket, CutMidPacket, ::testing::Values(4, 150, 271));

// The hand ends while the client is away: back at the table it shows the ready countdown,
// declares itself ready when it runs out and is dealt the next hand.
class OutageOverTheHandsEnd : public HandEndToEnd {
protected:
    OutageOverTheHandsEnd() { serverArgs << "--grace-seconds" << "600"; }
};

TEST_F(OutageOverTheHandsEnd, BackBetweenHandsTheClientCountsDownToReadyAndPlaysOn) {
    Relay relay(port);
    const std::string dumpPath = runtime.Path() + "/state.json";
    ClientProcess client(Line(relay.port), dumpPath);
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000)) << server->Log();
    PassingPlayer passer(port);
    ASSERT_TRUE(passer.LogIn()) << server->Log();
    passer.Leave();
    ASSERT_TRUE(WaitFor([&] { return HandDealt(Parse(client.Dump())); }, 45000)) << server->Log() << client.Dump();
    const auto thread = static_cast<long long>(Parse(client.Dump())["net"].toObject()["threadIndex"].toDouble());

    relay.Hold();
    relay.Cut();
    const std::string over = "hand " + std::to_string(thread) + " at table";
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = server->Log();
        const auto at = log.find(over);
        return at != std::string::npos && log.find(" over:", at) != std::string::npos;
    }, 200000)) << server->Log();
    relay.Release();

    ASSERT_TRUE(WaitFor([&] { return Parse(client.Dump())["table"].toObject()["nextHandCountdownOn"].toBool(); }, 20000))
        << client.Stderr() << server->Log() << client.Dump();
    const QJsonObject back = Parse(client.Dump());
    EXPECT_TRUE(back["net"].toObject()["rejoined"].toBool());
    EXPECT_FALSE(back["table"].toObject()["inHand"].toBool());
    for (const auto& line : StripLines(back, 0)) EXPECT_NE(line, "正在重连服务器，请等待...！");
    EXPECT_FALSE(back["table"].toObject()["startButtonLocked"].toBool()) << "the start button is free";

    ASSERT_TRUE(WaitFor([&] {
        const QJsonObject now = Parse(client.Dump());
        return HandDealt(now) && static_cast<long long>(now["net"].toObject()["threadIndex"].toDouble()) != thread;
    }, 60000)) << "the next hand was not dealt to it\n" << server->Log() << client.Dump();
    EXPECT_EQ(relay.connections, 2) << "no second, silent reconnection";
    EXPECT_EQ(server->Log().find("never declared ready"), std::string::npos) << server->Log();
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

// The lobby orders a leave between hands and then a new seat: the new table fills, comes
// forward and minimises the lobby, as the first one did.
TEST_F(HandEndToEnd, LeavingBetweenHandsAndSittingAgainBringsTheTableForward) {
    const std::string dumpPath = runtime.Path() + "/state.json";
    ClientProcess client(Line(port), dumpPath);
    const auto minimised = [&] { return Parse(client.Dump())["windows"].toArray()[0].toObject()["minimised"].toBool(); };
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000)) << server->Log();
    ASSERT_TRUE(WaitFor([&] { return !minimised(); }, 5000)) << client.Dump();
    EXPECT_TRUE(lobby.Saw(61472));

    lobby.received.clear();
    lobby.Send(771);
    ASSERT_TRUE(WaitFor([&] { return lobby.Saw(1024); }, 10000)) << client.Stderr();
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 0 && minimised(); }, 5000)) << client.Dump();

    lobby.received.clear();
    lobby.Send(22);
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000))
        << client.Stderr() << server->Log() << client.Dump();
    EXPECT_TRUE(WaitFor([&] { return !minimised(); }, 5000)) << "the table window stays minimised";
    EXPECT_TRUE(WaitFor([&] { return lobby.Saw(61472); }, 5000)) << "the lobby was not minimised";
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

// The lobby stand-in (headless) launches the real client; two bots fill the table. Nobody
// clicks: a player passing through opens the ready countdown, the client passes by itself
// when its turns run out, and the hand is played to its end and settled.
TEST_F(HandEndToEnd, TheHeadlessLobbysClientPassesByItselfUntilTheHandIsOver) {
    const std::string dumpPath = runtime.Path() + "/lobby-client.json";
    QProcess lobbyProc;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZINDLE_STATE_DUMP", QString::fromStdString(dumpPath));
    env.insert("ZINDLE_DIALOG_TIMEOUT_MS", "100");
    env.insert("ZINDLE_LOBBY_CREDENTIAL", "secret");
    lobbyProc.setProcessEnvironment(env);
    QByteArray said;
    QObject::connect(&lobbyProc, &QProcess::readyReadStandardOutput, [&] { said += lobbyProc.readAllStandardOutput(); });
    lobbyProc.start(ZINDLE_LOBBY_BINARY, {"--headless", "--title", "Lobby H", "--user", "dora", "--port",
                                          QString::number(port), "--client",
                                          QString::fromStdString(CopyClientInto(runtime.Path() + "/program"))});
    ASSERT_TRUE(lobbyProc.waitForStarted(5000));
    auto dump = [&] {
        QFile f(QString::fromStdString(dumpPath));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    };

    ASSERT_TRUE(WaitFor([&] { return NamedSeats(dump()) == 3; }, 20000)) << said.toStdString() << server->Log();
    EXPECT_TRUE(said.contains("received 771")) << said.toStdString();
    PassingPlayer passer(port);
    ASSERT_TRUE(passer.LogIn()) << server->Log();
    passer.Leave();
    ASSERT_TRUE(WaitFor([&] { return HandDealt(dump()); }, 45000)) << server->Log();
    EXPECT_TRUE(said.contains("received 1127")) << said.toStdString();

    // A turn of its own opens, nobody clicks, and the countdown's end sends the pass.
    ASSERT_TRUE(WaitFor([&] { return dump()["table"].toObject()["canOperate"].toBool(); }, 60000)) << server->Log();
    ASSERT_TRUE(WaitFor([&] { return dump()["table"].toObject()["turnCallSent"].toBool(); }, 20000)) << server->Log();
    EXPECT_FALSE(dump()["table"].toObject()["canOperate"].toBool());

    ASSERT_TRUE(WaitFor([&] { return dump()["table"].toObject()["juNum"].toInt() >= 1; }, 240000))
        << server->Log() << said.toStdString();
    const QJsonObject settled = dump();
    EXPECT_TRUE(settled["table"].toObject()["nextHandCountdownOn"].toBool());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(runtime.Path() + "/program/info.vq")));
    EXPECT_EQ(lobbyProc.state(), QProcess::Running);

    lobbyProc.write("quit\n");
    EXPECT_TRUE(lobbyProc.waitForFinished(10000));
}

// The reference server killed in the middle of a hand and started again: the real client,
// whose connection broke, rejoins the same hand and plays it to its settlement.
bool Listening(int port) {
    return WaitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        return probe.waitForConnected(200);
    });
}

void Pause(int ms) {
    QElapsedTimer t;
    t.start();
    WaitFor([&] { return t.elapsed() >= ms; }, ms + 1000);
}

class RestartEndToEnd : public ::testing::TestWithParam<int> {};

TEST_P(RestartEndToEnd, TheClientRejoinsTheHandAfterTheServerComesBackAndItIsSettled) {
    ASSERT_TRUE(QFileInfo::exists(ZINDLE_SERVER_BINARY)) << "no reference server built";
    RuntimeDir runtime;
    FakeLobby lobby("Lobby R");
    const int port = FreePort();
    ASSERT_NE(port, 0);
    // Two bots, and short turns so that the client's own countdown passes for it.
    const QStringList options{"--bots", "2", "--seed", "11", "--bot-think", "300", "--turn-seconds", "5",
                              "--instance", "restart-test"};
    auto server = std::make_unique<ServerProcess>(port, runtime.Path(), options);
    ASSERT_TRUE(Listening(port)) << server->Log();

    const std::string dumpPath = runtime.Path() + "/state.json";
    ClientProcess client("erin$secret$127.0.0.1$" + std::to_string(port) + "$杭州$0$$0$$$1$Lobby R$T$$$", dumpPath);
    auto table = [&] { return Parse(client.Dump())["table"].toObject(); };
    auto net = [&] { return Parse(client.Dump())["net"].toObject(); };
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000)) << server->Log();
    // A player passing through the table opens the client's ready countdown.
    PassingPlayer passer(port);
    ASSERT_TRUE(passer.LogIn()) << server->Log();
    passer.Leave();
    ASSERT_TRUE(WaitFor([&] { return HandDealt(Parse(client.Dump())); }, 45000)) << client.Stderr() << server->Log();
    const double thread = net()["threadIndex"].toDouble();
    // A call or two into the hand, so that there is something to lose.
    Pause(1500);

    const std::string before = server->Log();
    server->Kill();
    server.reset();
    Pause(GetParam() * 1000);
    server = std::make_unique<ServerProcess>(port, runtime.Path(), options);
    ASSERT_TRUE(Listening(port)) << server->Log();

    ASSERT_TRUE(WaitFor([&] { return net()["rejoined"].toBool(); }, 63000))
        << "before the kill:\n" << before << "\nafter:\n" << server->Log() << client.Stderr() << client.Dump().substr(0, 1500);
    EXPECT_EQ(net()["threadIndex"].toDouble(), thread) << "the same hand";
    EXPECT_TRUE(net()["inTable"].toBool());
    ASSERT_TRUE(WaitFor([&] { return table()["juNum"].toInt() >= 1; }, 180000))
        << server->Log() << client.Stderr() << client.Dump().substr(0, 1500);
    EXPECT_NE(server->Log().find("hand " + std::to_string(static_cast<long long>(thread)) + " settled"), std::string::npos)
        << server->Log();
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(AfterSeconds, RestartEndToEnd, ::testing::Values(2, 10),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "s"; });

}  // namespace
}  // namespace zindle::e2e

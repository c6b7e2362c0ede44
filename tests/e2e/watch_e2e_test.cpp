// A watcher beside a table of the reference server: one client plays with the mouse
// against two bots while a second client, launched with a watcher's line, looks on from a
// bot's seat. Each client has an X display, a lobby and a runtime folder of its own.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <cstring>
#include <map>
#include <set>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "dump_json.h"
#include "mouse_player.h"
#include "peers.h"
#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/tile_codes.h"

namespace zindle::e2e {
namespace {

std::string Line(const std::string& name, int port) {
    return name + "$secret$127.0.0.1$" + std::to_string(port) + "$杭州$0$$0$$$1$Lobby T$My Table$$$";
}

// A watcher on the wire, without a client: what a forged call or ready of a watcher does.
class WireWatcher {
public:
    WireWatcher(int port, std::int32_t target) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
        socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (!WaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; })) return;
        protocol::Packet login = *protocol::BuildLogin("forger", "secret");
        protocol::MarkWatcherLogin(login, target);
        Write(login);
    }
    bool Accepted() {
        return WaitFor([this] {
            for (std::size_t at = 0; at + protocol::kPacketSize <= static_cast<std::size_t>(received_.size());
                 at += protocol::kPacketSize) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(received_.constData() + at);
                if (p[protocol::kCommandOffset] == protocol::cmd::LoginReply) return p[15] == 1;
            }
            return false;
        });
    }
    void Write(const protocol::Packet& p) {
        socket_.write(reinterpret_cast<const char*>(p.data()), static_cast<qint64>(p.size()));
        socket_.flush();
    }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

class WatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(ZINDLE_SERVER_BINARY)) GTEST_FAIL() << "no reference server built at " ZINDLE_SERVER_BINARY;
        if (!HaveXTools()) GTEST_FAIL() << "Xvfb and xdotool are needed (scripts/test.sh installs them)";
        port = FreePort();
        ASSERT_NE(port, 0);
        server = std::make_unique<ServerProcess>(port, serverDir.Path(),
                                                 QStringList{"--bots", "2", "--seed", "11", "--bot-think", "300"});
        ASSERT_TRUE(WaitFor([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            return probe.waitForConnected(200);
        })) << server->Log();
    }

    // A client with a runtime folder, a lobby and a screen of its own.
    struct Seat {
        std::unique_ptr<RuntimeDir> dir = std::make_unique<RuntimeDir>();
        std::unique_ptr<FakeLobby> lobby = std::make_unique<FakeLobby>("Lobby T");
        std::unique_ptr<XDisplay> display = std::make_unique<XDisplay>(1024, 768);
        std::unique_ptr<ClientProcess> client;
        std::unique_ptr<MousePlayer> mouse;
        void Launch(const std::string& line) {
            ClientOptions options;
            options.display = display->Name();
            options.runtimeDir = dir->Path();
            options.binary = CopyClientInto(dir->Path() + "/program");
            client = std::make_unique<ClientProcess>(line, dir->Path() + "/state.json", options);
            mouse = std::make_unique<MousePlayer>(*client, *display);
        }
        QJsonObject Dump() const { return Parse(client->Dump()); }
    };

    // What the server's `tables` command says, matched against `pattern`.
    QRegularExpressionMatch AskTables(const QString& pattern) {
        QRegularExpressionMatch m;
        WaitFor([&] {
            server->Command("tables");
            QThread::msleep(200);
            m = QRegularExpression(pattern).match(QString::fromStdString(server->Log()));
            return m.hasMatch();
        }, 10000);
        return m;
    }

    std::string Why() {
        std::string why;
        for (Seat* s : {&player, &watcher})
            if (s->client) why += s->client->Stderr() + "\n" + s->client->Dump().substr(0, 1500) + "\n";
        return why + server->Log();
    }

    RuntimeDir serverDir;
    int port = 0;
    std::unique_ptr<ServerProcess> server;
    Seat player;
    Seat watcher;
};

std::map<std::string, double> ScoresByName(const QJsonObject& d) {
    std::map<std::string, double> out;
    for (const auto s : TableOf(d)["seats"].toArray())
        out[s.toObject()["name"].toString().toStdString()] = s.toObject()["zuiZhongFen"].toDouble();
    return out;
}

std::vector<int> HiddenHandShown(const QJsonObject& d) {
    std::vector<int> pictures;
    for (int i = 0; i < 13; ++i) pictures.push_back(ControlOf(d, QString("MJ_Cai(%1)").arg(i))["picture"].toInt());
    return pictures;
}

TEST_F(WatchEndToEnd, AWatcherSeesEveryCallChatsWithItsButtonAndEndsWhenAPlayerLeaves) {
    ASSERT_TRUE(player.display->Ready() && watcher.display->Ready());
    player.Launch(Line("alice", port));
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(player.Dump()) == 3; }, 20000)) << Why();

    // The watcher looks on from a bot's seat, named by the bot's id as the server lists it.
    const auto bot = AskTables(R"(\[\d\] (bot\d+)\(bot\)\*? id (\d+))");
    ASSERT_TRUE(bot.hasMatch()) << server->Log();
    const std::string botName = bot.captured(1).toStdString();
    watcher.Launch(Line("wendy", port) + bot.captured(2).toStdString());
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(watcher.Dump()) == 3; }, 20000)) << Why();
    QJsonObject w = watcher.Dump();
    EXPECT_TRUE(w["launch"].toObject()["spectatorMode"].toBool());
    EXPECT_EQ(TableOf(w)["seats"].toArray()[0].toObject()["name"].toString().toStdString(), botName);
    EXPECT_GT(ViewSeatOf(w, "alice"), 0);
    EXPECT_EQ(NamedSeats(player.Dump()), 3) << "the watcher took no seat";
    EXPECT_TRUE(AskTables("  watchers: wendy\n").hasMatch()) << server->Log();

    // Enter in the watcher's chat box sends nothing; its send button sends the box.
    ASSERT_TRUE(watcher.mouse->ClickControl(w, "Chat"));
    ASSERT_TRUE(watcher.display->Type("go alice"));
    QThread::msleep(300);
    ASSERT_TRUE(watcher.display->Key("Return"));
    QThread::msleep(2500);
    EXPECT_FALSE(AnyChatLineHas(player.Dump(), "go alice")) << Why();
    EXPECT_EQ(ControlOf(watcher.Dump(), "Chat")["text"].toString(), "go alice") << "Enter left the line in the box";
    ASSERT_TRUE(watcher.mouse->ClickControl(watcher.Dump(), "AnNiu(0)"));
    const std::string said = "wendy（旁观）说道： go alice";
    EXPECT_TRUE(WaitFor([&] { return HistoryHas(player.Dump(), said); }, 15000)) << Why();
    EXPECT_TRUE(WaitFor([&] { return HistoryHas(watcher.Dump(), said); }, 5000)) << Why();

    // A watcher's ready does not start the hand the bots are ready for.
    const auto table = AskTables(R"(table (\d+) waiting: \[0\] alice )");
    ASSERT_TRUE(table.hasMatch()) << server->Log();
    WireWatcher forger(port, -table.captured(1).toInt());
    ASSERT_TRUE(forger.Accepted()) << server->Log();
    forger.Write(protocol::BuildReadyOrLeave(1, true));
    QThread::msleep(3000);
    EXPECT_FALSE(TableOf(player.Dump())["inHand"].toBool()) << Why();

    // The hand: alice plays with the mouse; every call shows at the watcher as at alice.
    ASSERT_TRUE(player.mouse->ClickControl(player.Dump(), "AnNiu(2)"));
    std::vector<std::set<int>> aliceCalls{{}}, watcherCalls{{}};
    bool forged = false;
    const bool settled = WaitFor([&] {
        const QJsonObject a = player.Dump();
        if (!forged && TableOf(a)["canOperate"].toBool() && !TableOf(a)["turnCallSent"].toBool()) {
            // alice's turn: a call in her seat's name from the watcher changes nothing.
            forged = true;
            const std::set<int> before = CalledKinds(a);
            const std::uint8_t tile = protocol::EncodeTile(0);
            forger.Write(protocol::BuildPlayerCall(1, protocol::kCallTile, 1, std::span(&tile, 1)));
            forger.Write(protocol::BuildPlayerCall(1, protocol::kCallPass, 0, {}));
            QThread::msleep(1500);
            const QJsonObject after = player.Dump();
            EXPECT_TRUE(TableOf(after)["canOperate"].toBool()) << "still alice's turn";
            EXPECT_EQ(CalledKinds(after), before);
        }
        player.mouse->Step();
        const std::set<int> aNow = CalledKinds(player.Dump());
        const std::set<int> wNow = CalledKinds(watcher.Dump());
        if (aNow != aliceCalls.back()) aliceCalls.push_back(aNow);
        if (wNow != watcherCalls.back()) watcherCalls.push_back(wNow);
        return TableOf(player.Dump())["juNum"].toInt() >= 1 && TableOf(watcher.Dump())["juNum"].toInt() >= 1;
    }, 300000);
    ASSERT_TRUE(settled) << Why();
    EXPECT_TRUE(forged) << "alice had a turn";
    EXPECT_GT(aliceCalls.size(), 1u) << "tile calls were made";
    EXPECT_EQ(watcherCalls, aliceCalls) << "the watcher saw each call in turn";
    const QJsonObject a = player.Dump();
    w = watcher.Dump();
    EXPECT_EQ(HiddenHandShown(w), HiddenHandShown(a)) << "the hand over laid the same hidden hand open";
    EXPECT_EQ(ScoresByName(w), ScoresByName(a));
    EXPECT_EQ(Lines(w, "Num", "Hero").size(), 1u) << "the hand is in the watcher's hall of fame";
    EXPECT_NE(server->Log().find("watcher forger: a call or ready packet dropped"), std::string::npos) << server->Log();

    // alice leaves: the watcher says why its watch is over and ends.
    player.lobby->Send(1024);
    ASSERT_TRUE(watcher.client->WaitExit(30000)) << Why();
    EXPECT_NE(watcher.client->Stderr().find("有用户退出，旁观结束！"), std::string::npos) << Why();
}

}  // namespace
}  // namespace zindle::e2e

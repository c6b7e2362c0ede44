// Whole hands played with the mouse: real clients on X displays of their own (Xvfb),
// clicked by xdotool, at the reference server's tables.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/ini_file.h"
#include "dump_json.h"
#include "mouse_player.h"
#include "peers.h"

namespace zindle::e2e {
namespace {

// The same launch line as AliceLine, with the login name substituted.
std::string Line(const std::string& name, int port) {
    return name + "$secret$127.0.0.1$" + std::to_string(port) + "$杭州$0$$0$$$1$Lobby T$My Table$$$";
}

// SetUp fails the test, and does not skip it, when the server binary or the X tools are missing.
class PlayEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(ZINDLE_SERVER_BINARY)) GTEST_FAIL() << "no reference server built at " ZINDLE_SERVER_BINARY;
        if (!HaveXTools()) GTEST_FAIL() << "Xvfb and xdotool are needed (scripts/test.sh installs them)";
        port = FreePort();
        ASSERT_NE(port, 0);
    }
    // The server counts as up once a TCP connect to its port succeeds. Each probe waits 200 ms,
    // within WaitFor's default 10 s.
    void StartServer(int bots) {
        server = std::make_unique<ServerProcess>(
            port, work.Path(), QStringList{"--bots", QString::number(bots), "--seed", "11", "--bot-think", "300"});
        ASSERT_TRUE(WaitFor([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            return probe.waitForConnected(200);
        })) << server->Log();
    }

    // Declared first, so it is destroyed last: the server is killed before the folder holding its
    // accounts database goes away.
    RuntimeDir work;
    int port = 0;
    std::unique_ptr<ServerProcess> server;
};

// State is printed as the QProcess::ProcessState number. The dump is cut to 2000 characters.
std::string Describe(ClientProcess& c) {
    std::string out = "client " + std::to_string(static_cast<int>(c.Proc().state())) + " exit " +
                      std::to_string(c.Proc().exitCode()) + " " + c.Proc().errorString().toStdString() + "\n";
    return out + c.Stderr() + "\n" + c.Dump().substr(0, 2000) + "\n";
}

// juNum in the dump's table counts settled hands, which is what the three-hand test waits on.
int HandsSettled(const ClientProcess& c) { return TableOf(Parse(c.Dump()))["juNum"].toInt(); }

TEST_F(PlayEndToEnd, OnePlayerWithTwoBotsPlaysThreeHandsWithTheMouse) {
    StartServer(2);
    FakeLobby lobby{"Lobby T"};
    XDisplay display(1024, 768);
    ASSERT_TRUE(display.Ready());
    ClientOptions options;
    options.display = display.Name();
    options.binary = CopyClientInto(work.Path() + "/program");
    const std::string dump = work.Path() + "/state.json";
    // The client runs from its own copy in work/program, so the results file it writes lands
    // there.
    ClientProcess client(Line("alice", port), dump, options);

    // Three named seats means alice and both bots are seated. Up to 20 s are allowed for login and
    // seating.
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000))
        << Describe(client) << server->Log();
    MousePlayer alice(client, display);
    // Turn 1 gets a win call, so winCalls can reach at least 1.
    alice.WinCallOnTurn(1);
    // The first hand begins with the start button; the later ones by themselves.
    ASSERT_TRUE(alice.ClickControl(Parse(client.Dump()), "AnNiu(2)"));
    // The locked start button shows the click reached the client.
    ASSERT_TRUE(WaitFor([&] { return TableOf(Parse(client.Dump()))["startButtonLocked"].toBool(); }, 5000));

    bool boardSeen = false;
    // Each poll lets alice look and click at most once. The score board is latched when seen,
    // because it may close again before three hands are done. Up to 7 minutes are allowed.
    const bool done = WaitFor([&] {
        alice.Step();
        const QJsonObject d = Parse(client.Dump());
        if (WindowOf(d, "Score")["visible"].toBool()) boardSeen = true;
        return TableOf(d)["juNum"].toInt() >= 3;
    }, 420000);
    ASSERT_TRUE(done) << "hands settled: " << HandsSettled(client) << "\n" << client.Stderr() << server->Log();
    EXPECT_GE(alice.tileCalls, 1);
    EXPECT_GE(alice.winCalls, 1);
    EXPECT_TRUE(boardSeen) << "the score board came up after a settlement";

    // The history of the stay is in the results file beside the program.
    media::ProfileFile results;
    // info.vq sits beside the copied program, the reason for CopyClientInto.
    results.SetINIFileName(work.Path() + "/program/info.vq");
    // One section per settled hand, named "juNum:1" to "juNum:3".
    for (int hand = 1; hand <= 3; ++hand) {
        const std::string section = "juNum:" + std::to_string(hand);
        EXPECT_EQ(results.GetIniKey(section, "name( 0 )"), "alice") << section;
        EXPECT_FALSE(results.GetIniKey(section, "count( 0 )").empty()) << section;
        EXPECT_FALSE(results.GetIniKey(section, "count( 4 )( 0 )").empty()) << section;
        EXPECT_EQ(results.GetIniKey(section, "count( 2 ) ForeColor"), "0") << section;
    }
    const QJsonObject d = Parse(client.Dump());
    // Three lines in the Hero window's Num list after three hands.
    EXPECT_EQ(ControlOf(d, "Num", "Hero").value("lines").toArray().size(), 3);
    // The client is still running after all three hands.
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

// Three people at one table of the reference server, each client on a screen of its own.
class ThreeAtATable : public PlayEndToEnd {
protected:
    // No bots: the three clients fill the table themselves.
    void SeatThree() {
        StartServer(0);
        for (int i = 0; i < 3; ++i) {
            // Each client has its own runtime folder (lobby channel, single-instance lock),
            // its own screen and its own program folder.
            dirs.push_back(std::make_unique<RuntimeDir>());
            // Made right after its RuntimeDir, while XDG_RUNTIME_DIR points at that client's
            // folder.
            lobbies.push_back(std::make_unique<FakeLobby>("Lobby T"));
            displays.push_back(std::make_unique<XDisplay>(1024, 768));
            ASSERT_TRUE(displays.back()->Ready());
            ClientOptions options;
            options.display = displays.back()->Name();
            options.runtimeDir = dirs.back()->Path();
            options.binary = CopyClientInto(dirs.back()->Path() + "/program");
            clients.push_back(std::make_unique<ClientProcess>(Line(names[i], port),
                                                              dirs.back()->Path() + "/state.json", options));
            players.push_back(std::make_unique<MousePlayer>(*clients.back(), *displays.back()));
            // One at a time, so the three take the seats of one table.
            ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(clients.back()->Dump())) == i + 1; }, 20000))
                << clients.back()->Stderr() << server->Log();
        }
    }
    // Each client's stderr and the start of its dump (1500 characters), then the server log.
    std::string Why() {
        std::string why;
        for (auto& c : clients) why += c->Stderr() + "\n" + c->Dump().substr(0, 1500) + "\n";
        return why + server->Log();
    }

    const char* const names[3] = {"ann", "ben", "cat"};
    std::vector<std::unique_ptr<RuntimeDir>> dirs;
    std::vector<std::unique_ptr<FakeLobby>> lobbies;
    std::vector<std::unique_ptr<XDisplay>> displays;
    std::vector<std::unique_ptr<ClientProcess>> clients;
    std::vector<std::unique_ptr<MousePlayer>> players;
};

TEST_F(ThreeAtATable, ThreeClientsAtOneTableSeeEachOthersCalls) {
    SeatThree();
    // An ASSERT inside SeatThree only returns from that helper, so the test stops here itself.
    if (HasFatalFailure()) return;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(players[static_cast<std::size_t>(i)]->ClickControl(
        Parse(clients[static_cast<std::size_t>(i)]->Dump()), "AnNiu(2)"));

    std::vector<std::set<int>> seen(3);
    // Done once every client has settled a hand. seen[i] is taken at the first poll after client i
    // settles and is not overwritten later.
    const bool done = WaitFor([&] {
        bool all = true;
        for (std::size_t i = 0; i < 3; ++i) {
            players[i]->Step();
            const QJsonObject d = Parse(clients[i]->Dump());
            if (TableOf(d)["juNum"].toInt() >= 1) {
                if (seen[i].empty()) seen[i] = CalledKinds(d);  // before the next ready clears them
            } else {
                all = false;
            }
        }
        return all;
    }, 300000);
    std::string why;
    for (auto& c : clients) why += c->Stderr();
    ASSERT_TRUE(done) << why << server->Log();

    // Each player must have made a tile call, and each kind player j named must appear in every
    // other client's called kinds.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(players[i]->tileCalls, 1) << names[i];
        for (std::size_t j = 0; j < 3; ++j) {
            if (i == j) continue;
            for (int kind : players[j]->tileKinds) {
                EXPECT_EQ(seen[i].count(kind), 1u) << names[i] << " saw no tile call of " << kind << " by " << names[j];
            }
        }
    }
}

// The speech bubble of a view seat is up: open, shown, fading, with this phrase.
bool BubbleShows(const QJsonObject& d, int seat, const std::string& phrase) {
    // The bubbles array is indexed by view seat. The window "speak<seat>" must be visible too.
    const QJsonObject b = d["chat"].toObject()["bubbles"].toArray()[seat].toObject();
    return b["open"].toBool() && b["fading"].toBool() && b["phrase"].toString().toStdString() == phrase &&
           WindowOf(d, QString("speak%1").arg(seat))["visible"].toBool();
}

TEST_F(ThreeAtATable, TypedLinesPrivateLinesAndQuickPhrasesReachTheirPeople) {
    SeatThree();
    if (HasFatalFailure()) return;
    ClientProcess& ann = *clients[0];
    ClientProcess& ben = *clients[1];
    ClientProcess& cat = *clients[2];
    // ann's screen: keys typed here go to ann's focused chat box.
    const XDisplay& screen = *displays[0];

    // A line typed into ann's chat box with real key events.
    ASSERT_TRUE(players[0]->ClickControl(Parse(ann.Dump()), "Chat"));
    ASSERT_TRUE(screen.Type("hello table"));
    // Gives ann's client a moment to take the typed characters before the Return key.
    QThread::msleep(300);
    ASSERT_TRUE(screen.Key("Return"));
    const std::string publicLine = "ann说道： hello table";
    ASSERT_TRUE(WaitFor([&] {
        const QJsonObject b = Parse(ben.Dump()), c = Parse(cat.Dump());
        return HistoryHas(b, publicLine) && StripHas(b, publicLine) && HistoryHas(c, publicLine) &&
               StripHas(c, publicLine);
    }, 15000)) << Why();
    // The sender's own history shows the line in the "你" form, not under ann's name.
    ASSERT_TRUE(WaitFor([&] { return HistoryHas(Parse(ann.Dump()), "你说道： hello table"); }, 5000)) << Why();

    // A private line to ben, prepared with a click on his portrait.
    QJsonObject d = Parse(ann.Dump());
    const int benSeat = ViewSeatOf(d, "ben");
    // Must be found, and not seat 0.
    ASSERT_GT(benSeat, 0);
    ASSERT_TRUE(players[0]->ClickControl(d, QString("Tou(%1)").arg(benSeat)));
    ASSERT_TRUE(WaitFor([&] { return Parse(ann.Dump())["chat"].toObject()["privatePrefix"].toString() == "你对ben说 ："; },
                        5000)) << Why();
    ASSERT_TRUE(screen.Type("secret words"));
    QThread::msleep(300);
    ASSERT_TRUE(screen.Key("Return"));
    // ben sees the line addressed to him; ann sees her own form of it.
    ASSERT_TRUE(WaitFor([&] { return HistoryHas(Parse(ben.Dump()), "ann对你说道： secret words"); }, 15000)) << Why();
    ASSERT_TRUE(WaitFor([&] { return HistoryHas(Parse(ann.Dump()), "你对ben说道： secret words"); }, 5000)) << Why();

    // A quick phrase: the phrase window from its word button, a double click on the first
    // phrase; the other two see a bubble at ann's seat.
    d = Parse(ann.Dump());
    ASSERT_TRUE(players[0]->ClickControl(d, "imgword1"));
    ASSERT_TRUE(WaitFor([&] { return WindowOf(Parse(ann.Dump()), "huifu")["visible"].toBool(); }, 5000)) << Why();
    d = Parse(ann.Dump());
    const QJsonObject phrases = WindowOf(d, "huifu");
    const QJsonObject list = ControlOf(d, "List1", "huifu");
    ASSERT_FALSE(Lines(d, "List1", "huifu").empty()) << "chat.ini beside the client";
    const std::string phrase = Lines(d, "List1", "huifu").front();
    // 40 px into the list and 8 px below its top, in screen coordinates from window plus control
    // offsets: a point on the first row.
    ASSERT_TRUE(screen.DoubleClick(phrases["left"].toDouble() + list["x"].toDouble() + 40,
                                   phrases["top"].toDouble() + list["y"].toDouble() + 8));
    for (ClientProcess* other : {&ben, &cat}) {
        // Each client seats ann at its own view seat, so each looks her up separately.
        const int annSeat = ViewSeatOf(Parse(other->Dump()), "ann");
        ASSERT_GT(annSeat, 0);
        EXPECT_TRUE(WaitFor([&] { return BubbleShows(Parse(other->Dump()), annSeat, phrase); }, 15000)) << Why();
    }
    EXPECT_TRUE(WaitFor([&] { return HistoryHas(Parse(cat.Dump()), "ann说道： " + phrase); }, 5000));

    // By now the private line had every chance to reach cat: it never did.
    EXPECT_FALSE(AnyChatLineHas(Parse(cat.Dump()), "secret")) << Why();
}

}  // namespace
}  // namespace zindle::e2e

// The table's shell from the outside: real clients on X displays of their own (Xvfb),
// driven by xdotool where their state dumps place the controls, at the reference server.
// Leaving by the close button of the framed window, hiding the game with F1, and the
// rules page opened in the user's browser.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dump_json.h"
#include "peers.h"
#include "platform/lobby_channel.h"

namespace zindle::e2e {
namespace {

// The lobby messages the tests watch for: the restore that should follow leaving the table, and
// the minimise that should follow F1.
constexpr std::uint32_t kRestore = platform::LobbyChannel::kRestore;
constexpr std::uint32_t kMinimise = platform::LobbyChannel::kMinimise;

// Counts the seats with a non-empty name. The tests wait for three, which is alice plus the two
// bots the server is started with.
int NamedSeats(const QJsonObject& d) {
    int n = 0;
    for (const auto seat : TableOf(d)["seats"].toArray()) n += seat.toObject()["name"].toString().isEmpty() ? 0 : 1;
    return n;
}

// The middle of a control on the screen: its window's place plus its place in the window.
struct Point {
    double x = 0;
    double y = 0;
};
// Returns nullopt when the control is absent from the dump or hidden. Otherwise it returns screen
// coordinates. For example, a window at left 100 plus a control at x 20 with width 40 gives x =
// 100 + 20 + 20 = 140.
std::optional<Point> Centre(const QJsonObject& d, const QString& name, const QString& window = "MainForm") {
    const QJsonObject w = WindowOf(d, window);
    const QJsonObject c = ControlOf(d, name, window);
    if (c.isEmpty() || !c["visible"].toBool()) return std::nullopt;
    return Point{w["left"].toDouble() + c["x"].toDouble() + c["width"].toDouble() / 2,
                 w["top"].toDouble() + c["y"].toDouble() + c["height"].toDouble() / 2};
}

// The topmost shown control of the table window at a point of the window.
QString TopControlAt(const QJsonObject& d, double x, double y) {
    // Stays empty when no shown control covers the point.
    QString top;
    // Starting below zero lets any control with a stack of zero or more win. The strict comparison
    // keeps the first control found when two share a stack.
    int stack = -1;
    for (const auto value : WindowOf(d, "MainForm")["controls"].toArray()) {
        const QJsonObject c = value.toObject();
        if (!c["visible"].toBool()) continue;
        const double left = c["x"].toDouble();
        const double up = c["y"].toDouble();
        // The point is in window coordinates, and the right and bottom edges are excluded: a
        // control at x 10 with width 5 covers 10 to 14.
        if (x < left || y < up || x >= left + c["width"].toDouble() || y >= up + c["height"].toDouble()) continue;
        if (c["stack"].toInt() > stack) {
            stack = c["stack"].toInt();
            top = c["name"].toString();
        }
    }
    return top;
}

// Whether the lobby heard `message` after its first `from` messages.
bool HeardSince(const FakeLobby& lobby, std::size_t from, std::uint32_t message) {
    // Only messages at or after index `from` count, so a `from` taken just before an action
    // ignores what came earlier. A `from` at or beyond the end yields false.
    for (std::size_t i = from; i < lobby.received.size(); ++i) {
        if (lobby.received[i] == message) return true;
    }
    return false;
}

// Builds the launch line the client is started with: `name` first, and `port` after the loopback
// address. Every other field is fixed, and the tests pass the relay's port or the server's port
// here.
std::string Line(const std::string& name, int port) {
    return name + "$secret$127.0.0.1$" + std::to_string(port) + "$杭州$0$$0$$$1$Lobby T$My Table$$$";
}

// Between the client and the server: passes every byte both ways and counts the leave
// packets (command 16, byte 15 = 0) the client sends.
class CountingRelay {
public:
    // Retries up to 200 candidates, since a port FreePort reports can be taken before listen. When
    // every attempt fails, `port` stays 0, which the test asserts against.
    explicit CountingRelay(int serverPort) : serverPort_(serverPort) {
        for (int attempt = 0; attempt < 200 && port == 0; ++attempt) {
            const int candidate = FreePort();
            if (candidate != 0 && server_.listen(QHostAddress::LocalHost, static_cast<quint16>(candidate))) port = candidate;
        }
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) Join(client);
        });
    }
    // The port the client is pointed at, instead of the server's.
    int port = 0;
    int leaves = 0;
    bool clientClosed = false;

private:
    // The upstream socket is a child of the client socket, so it is deleted with it. The connect
    // blocks for up to 3 s before any forwarding is wired.
    void Join(QTcpSocket* client) {
        auto* upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(serverPort_));
        upstream->waitForConnected(3000);
        QObject::connect(client, &QTcpSocket::readyRead, [this, client, upstream] {
            const QByteArray bytes = client->readAll();
            // Reads can split or join packets, so bytes are buffered and only whole packets are
            // inspected. A remainder waits in `fromClient_` for the next read.
            fromClient_ += bytes;
            while (fromClient_.size() >= static_cast<qsizetype>(protocol::kPacketSize)) {
                // The leave packet is recognised by command 16 at byte 3 and a zero at byte 15.
                if (fromClient_[3] == 16 && fromClient_[15] == 0) ++leaves;
                fromClient_.remove(0, static_cast<qsizetype>(protocol::kPacketSize));
            }
            // The bytes are forwarded as read, independent of the packet counting above.
            upstream->write(bytes);
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, [client, upstream] { client->write(upstream->readAll()); });
        // When the client hangs up, the server's connection is closed too, so the server sees the
        // player go.
        QObject::connect(client, &QTcpSocket::disconnected, [this, upstream] {
            clientClosed = true;
            upstream->disconnectFromHost();
        });
    }
    QTcpServer server_;
    int serverPort_;
    QByteArray fromClient_;
};

class ShellEndToEnd : public ::testing::Test {
protected:
    // SetUp asserts rather than skips, so a machine without the server binary or the X tools fails
    // with a stated reason.
    void SetUp() override {
        // Never skipped quietly: a machine without the tools fails with the reason.
        ASSERT_TRUE(QFileInfo::exists(ZINDLE_SERVER_BINARY)) << "no reference server built";
        ASSERT_TRUE(HaveXTools()) << "Xvfb and xdotool are needed (scripts/test.sh installs them)";
        // The reference server's port. A zero means no free port was found.
        port = FreePort();
        ASSERT_NE(port, 0);
    }
    void StartServer(const QStringList& extra = {}) {
        // Two bots with a 300 ms think time fill the table beside the client; each test adds its
        // own flags through `extra`.
        server = std::make_unique<ServerProcess>(port, work.Path(), QStringList{"--bots", "2", "--bot-think", "300"} + extra);
        // The server counts as up once a probe connects within 200 ms; otherwise its log explains
        // the failure.
        ASSERT_TRUE(WaitFor([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            return probe.waitForConnected(200);
        })) << server->Log();
    }
    // Failure context: the client's stderr, the first 1500 characters of its state dump, and the
    // server log.
    std::string Why(ClientProcess& c) { return c.Stderr() + "\n" + c.Dump().substr(0, 1500) + "\n" + server->Log(); }

    RuntimeDir work;
    int port = 0;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(ShellEndToEnd, TheCloseButtonOfTheFramedWindowLeavesTheTableAndEndsTheClient) {
    StartServer();
    // The client goes through the relay, so every packet it sends to the server is counted.
    CountingRelay relay(port);
    ASSERT_NE(relay.port, 0);
    FakeLobby lobby{"Lobby T"};
    XDisplay display(1280, 1024);
    ASSERT_TRUE(display.Ready());
    ClientOptions options;
    options.display = display.Name();
    options.binary = CopyClientInto(work.Path() + "/program");
    ClientProcess client(Line("alice", relay.port), work.Path() + "/state.json", options);
    // Acting before three seats are named would click on a table that is still filling.
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000)) << Why(client);

    QJsonObject d = Parse(client.Dump());
    ASSERT_TRUE(TableOf(d)["framed"].toBool());
    const auto close = Centre(d, "ImgClose(0)");
    ASSERT_TRUE(close) << "the close button is painted on the framed window";
    // Taken before the click, so only lobby messages caused by leaving are checked.
    const std::size_t heard = lobby.received.size();
    ASSERT_TRUE(display.Click(close->x, close->y));
    // The close button only opens the frmExit dialog; leaving needs its pbCloseMe button.
    ASSERT_TRUE(WaitFor([&] { return WindowOf(Parse(client.Dump()), "frmExit")["visible"].toBool(); }, 5000))
        << Why(client);

    d = Parse(client.Dump());
    const auto leave = Centre(d, "pbCloseMe", "frmExit");
    ASSERT_TRUE(leave);
    ASSERT_TRUE(display.Click(leave->x, leave->y));
    // A clean exit with code 0 within 15 s is part of what is tested, not only the packets.
    ASSERT_TRUE(client.WaitExit(15000)) << Why(client);
    EXPECT_EQ(client.Proc().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.Proc().exitCode(), 0) << client.Stderr();

    EXPECT_TRUE(WaitFor([&] { return relay.clientClosed; }, 5000));
    // Exactly one leave: a second packet would mean the close path sent it twice.
    EXPECT_EQ(relay.leaves, 1) << "exactly one leave packet reached the server";
    EXPECT_TRUE(WaitFor([&] { return server->Log().find("player alice left table") != std::string::npos; }, 5000))
        << "the server freed the seat\n" << server->Log();
    EXPECT_NE(server->Log().find("(left)"), std::string::npos) << server->Log();
    EXPECT_TRUE(HeardSince(lobby, heard, kRestore)) << "the lobby's window comes back";
}

TEST_F(ShellEndToEnd, F1OnTheTableHidesTheGameAndTheNextPauseLastsASecond) {
    // A fixed seed makes the bots' hand repeatable.
    StartServer({"--seed", "3"});
    FakeLobby lobby{"Lobby T"};
    XDisplay display(1024, 768);
    ASSERT_TRUE(display.Ready());
    ClientOptions options;
    options.display = display.Name();
    options.binary = CopyClientInto(work.Path() + "/program");
    ClientProcess client(Line("alice", port), work.Path() + "/state.json", options);
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000)) << Why(client);

    QJsonObject d = Parse(client.Dump());
    const auto start = Centre(d, "AnNiu(2)");
    ASSERT_TRUE(start);
    ASSERT_TRUE(display.Click(start->x, start->y));
    // F1 is tested during a hand, so the table must be in play first.
    ASSERT_TRUE(WaitFor([&] { return TableOf(Parse(client.Dump()))["inHand"].toBool(); }, 30000)) << Why(client);

    // A click on the bare felt gives the table picture the focus; F1 goes to it.
    d = Parse(client.Dump());
    const QJsonObject table = WindowOf(d, "MainForm");
    std::optional<Point> felt;
    // Candidate points in window coordinates, tried in order. The first one whose topmost control
    // is Pic1 is turned into screen coordinates by adding the window's left and top.
    for (const Point p : {Point{150, 200}, Point{60, 380}, Point{700, 250}, Point{980, 560}, Point{500, 560}}) {
        if (TopControlAt(d, p.x, p.y) == "Pic1") {
            felt = Point{table["left"].toDouble() + p.x, table["top"].toDouble() + p.y};
            break;
        }
    }
    ASSERT_TRUE(felt) << "no bare felt to click";
    ASSERT_TRUE(display.Click(felt->x, felt->y));
    // Taken after the felt click, so only what F1 causes is counted.
    const std::size_t heard = lobby.received.size();
    ASSERT_TRUE(display.Key("F1"));
    ASSERT_TRUE(WaitFor([&] { return WindowOf(Parse(client.Dump()), "MainForm")["minimised"].toBool(); }, 5000))
        << Why(client);
    d = Parse(client.Dump());
    EXPECT_TRUE(TableOf(d)["hotKeyHidden"].toBool());
    EXPECT_TRUE(TableOf(d)["hideMode"].toBool());
    EXPECT_TRUE(WaitFor([&] { return HeardSince(lobby, heard, kMinimise); }, 3000)) << "the lobby hides as well";

    // The hand plays out with the game hidden (the player's turns pass by themselves).
    ASSERT_TRUE(WaitFor([&] { return TableOf(Parse(client.Dump()))["juNum"].toInt() >= 1; }, 300000)) << Why(client);
    // Started right as the hand ends, so the elapsed time measures the pause before the next
    // ready.
    QElapsedTimer pause;
    pause.start();
    d = Parse(client.Dump());
    EXPECT_LE(TableOf(d)["operTimer"].toInt(), 1) << "the pause counts from one second";
    EXPECT_FALSE(WindowOf(d, "Score")["visible"].toBool()) << "a hidden game shows no score board";
    // Up to 15 s is allowed for the countdown to end. The check below then requires it to have
    // ended within 5 s.
    ASSERT_TRUE(WaitFor([&] { return !TableOf(Parse(client.Dump()))["nextHandCountdownOn"].toBool(); }, 15000));
    EXPECT_LT(pause.elapsed(), 5000) << "ready after about a second, not fifteen";
    EXPECT_TRUE(TableOf(Parse(client.Dump()))["startButtonLocked"].toBool()) << "the ready went out";
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

TEST_F(ShellEndToEnd, TheRulesButtonOpensTheRulesPageInTheUsersBrowser) {
    // A second free port, for the server's web pages, which the client's configured site points
    // at.
    const int httpPort = FreePort();
    ASSERT_NE(httpPort, 0);
    StartServer({"--http-port", QString::number(httpPort)});
    FakeLobby lobby{"Lobby T"};
    XDisplay display(1024, 768);
    ASSERT_TRUE(display.Ready());

    // The operator's site in zindle.ini beside the program; a stand-in browser opener first
    // on the PATH writes down the address it is given.
    const std::string program = work.Path() + "/program";
    ClientOptions options;
    options.display = display.Name();
    options.binary = CopyClientInto(program);
    // CRLF line ends, with the site on the HTTP port; the expected address below is that site plus
    // the rules path.
    std::ofstream(program + "/zindle.ini") << "[web]\r\nsite=http://127.0.0.1:" << httpPort << "/\r\n";
    const std::string bin = work.Path() + "/bin";
    const std::string record = work.Path() + "/opened.txt";
    std::filesystem::create_directories(bin);
    // The script appends all its arguments as one line to the record file, one line per call.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" << record << "\"\n";
    // owner_all includes execute, so the script can be run as a program.
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // The test's bin folder comes first on PATH, so the client finds this xdg-open before any real
    // one.
    options.environment = {{"PATH", bin + ":" + qEnvironmentVariable("PATH").toStdString()}};
    ClientProcess client(Line("alice", port), work.Path() + "/state.json", options);
    ASSERT_TRUE(WaitFor([&] { return NamedSeats(Parse(client.Dump())) == 3; }, 20000)) << Why(client);

    const auto rules = Centre(Parse(client.Dump()), "AnNiu(7)");
    ASSERT_TRUE(rules);
    ASSERT_TRUE(display.Click(rules->x, rules->y));
    const std::string url = "http://127.0.0.1:" + std::to_string(httpPort) + "/gameinfo/zindle/index.php";
    QByteArray opened;
    // Polling until the file ends in a newline avoids reading the line while it is half written.
    ASSERT_TRUE(WaitFor([&] {
        QFile f(QString::fromStdString(record));
        opened = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return opened.endsWith('\n');
    }, 10000)) << "the browser was never asked\n" << Why(client);
    // An exact match also shows the browser was asked once: a second call would add a second line.
    EXPECT_EQ(opened.toStdString(), url + "\n");

    // And the address is the server's real rules page.
    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(httpPort));
    ASSERT_TRUE(http.waitForConnected(3000));
    // A raw HTTP/1.1 request with a Host header, read back as bytes.
    http.write("GET /gameinfo/zindle/index.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray page;
    // The read ends once the server has closed and the closing html tag has arrived. The wait's
    // result is not asserted; the checks below judge the page.
    WaitFor([&] {
        http.waitForReadyRead(100);
        page += http.readAll();
        return http.state() != QAbstractSocket::ConnectedState && page.contains("</html>");
    }, 5000);
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.left(200).toStdString();
    // The page must carry the rules heading text, encoded as UTF-8.
    EXPECT_TRUE(page.contains(QStringLiteral("游戏规则").toUtf8()));
    // Opening the browser must leave the client running.
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

}  // namespace
}  // namespace zindle::e2e

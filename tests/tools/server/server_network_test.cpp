// The network layer over loopback sockets, the command line, operator commands and the
// web pages.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "server/http_pages.h"
#include "server/http_responder.h"
#include "server/network.h"
#include "server/options.h"
#include "server/store_service.h"

namespace zindle::server {
namespace {

// Pumps the event loop in 20 ms slices so sockets can make progress; a predicate that is always
// false turns it into a plain wait of ms milliseconds.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(FrameBuffer, CutsTheStreamIntoWholeFramesWhateverTheChunks) {
    std::string stream;
    // Five 272-byte frames, each filled with one letter, followed by a 4-byte partial frame.
    for (int i = 0; i < 5; ++i) stream += std::string(272, static_cast<char>('a' + i));
    stream += "tail";
    // The chunk sizes split frames in the middle, just before, on and just after a boundary, and
    // deliver everything at once.
    for (std::size_t chunk : {1u, 7u, 271u, 272u, 273u, 5000u}) {
        SCOPED_TRACE(chunk);
        FrameBuffer b;
        std::string firsts;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            b.Append(stream.data() + at, std::min(chunk, stream.size() - at));
            while (auto p = b.Next()) {
                firsts += static_cast<char>((*p)[0]);
                // The first and last bytes of a frame match only if it was cut at a true boundary
                // with all 272 bytes in it.
                EXPECT_EQ((*p)[271], (*p)[0]);
            }
        }
        EXPECT_EQ(firsts, "abcde");
        // The 4 tail bytes stay buffered because they never make a whole frame.
        EXPECT_EQ(b.Pending(), 4u);
    }
}

// Member order matters: the directory and logger exist before the store and network use them, and
// the core, built last, is destroyed first, before the network and store it refers to.
struct LiveServer {
    QTemporaryDir dir;
    std::ostringstream logText;
    Logger log{LogLevel::Debug, &logText};
    StoreService store{StoreLocation::SqliteFile(dir.filePath("a.db").toStdString()), 1000, "live", log};
    NetworkServer network{log};
    std::unique_ptr<ServerCore> core;
    LiveServer() {
        std::string error;
        EXPECT_TRUE(store.Open(&error)) << error;
        // When the store has verdicts, the network is told so the core can answer logins without
        // waiting for a tick.
        store.SetVerdictNotifier([this] { network.VerdictsReady(); });
        ServerConfig c;
        c.openRegistration = true;
        c.maxBotsPerTable = 0;
        core = std::make_unique<ServerCore>(c, store, network, log);
        // The core is set before listening so the first connection already has a core to pass
        // packets to.
        network.SetCore(core.get());
        // Port 0 lets the system pick a free port; tests read it back with Port().
        EXPECT_TRUE(network.Listen("127.0.0.1", 0, &error)) << error;
    }
};

// Copies the full 272 bytes of a packet for writing to a socket.
QByteArray Bytes(const protocol::Packet& p) { return QByteArray(reinterpret_cast<const char*>(p.data()), 272); }

TEST(NetworkServer, SurvivesGarbageAndHalfFramesAndServesTheNextClient) {
    LiveServer s;
    {
        QTcpSocket rude;
        rude.connectToHost("127.0.0.1", s.network.Port());
        ASSERT_TRUE(rude.waitForConnected(3000));
        // Three frames and 100 bytes of 0xFF, then 200 bytes of a login, so the connection ends in
        // the middle of a frame.
        QByteArray junk(272 * 3 + 100, '\xFF');
        rude.write(junk);
        rude.write(Bytes(protocol::BuildLogin("x", "y").value()).left(200));  // and gone mid-frame
        rude.flush();
        // Not asserted: this only gives the server time to take the connection before it is
        // aborted.
        WaitUntil([&] { return s.core->SessionCount() == 1; });
        rude.abort();
    }
    ASSERT_TRUE(WaitUntil([&] { return s.core->SessionCount() == 0; }));

    QTcpSocket good;
    good.connectToHost("127.0.0.1", s.network.Port());
    ASSERT_TRUE(good.waitForConnected(3000));
    const QByteArray login = Bytes(protocol::BuildLogin("alice", "pw").value());
    // The login arrives in two writes 100 ms apart, so the server has to join a frame from two
    // reads.
    good.write(login.left(100));
    good.flush();
    WaitUntil([] { return false; }, 100);
    good.write(login.mid(100));
    // Waits for two whole packets; the first is the login reply, whose command sits at byte 3 and
    // outcome at byte 15.
    ASSERT_TRUE(WaitUntil([&] { return good.bytesAvailable() >= 272 * 2; }));
    const QByteArray reply = good.read(272);
    EXPECT_EQ(static_cast<std::uint8_t>(reply[3]), protocol::cmd::LoginReply);
    EXPECT_EQ(reply[15], 1);
    ASSERT_EQ(s.core->Tables().size(), 1u);
    EXPECT_EQ(s.core->Tables().front().seats[0]->name, "alice");

    good.abort();
    // After the socket goes away the player keeps seat 0 but is marked as disconnected.
    ASSERT_TRUE(WaitUntil([&] { return !s.core->Tables().front().seats[0]->connected; }));
}

TEST(NetworkServer, AFloodingClientIsCutOff) {
    LiveServer s;
    QTcpSocket flood;
    flood.connectToHost("127.0.0.1", s.network.Port());
    ASSERT_TRUE(flood.waitForConnected(3000));
    // 400 zero-filled frames in one write; the test passes once the server has closed the socket.
    flood.write(QByteArray(272 * 400, '\0'));
    EXPECT_TRUE(WaitUntil([&] { return flood.state() == QAbstractSocket::UnconnectedState; }));
}

TEST(Options, CommandLines) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const std::vector<Case> cases = {
        {{}, true},
        {{"--port", "5000", "--db", "x.db", "--open", "--bots", "1", "--bot-delay", "3", "--seed", "9",
          "--turn-seconds", "20", "--stake", "500", "--multiplier", "3", "--log-level", "debug", "--http-port", "8080", "--bot-think", "400",
          "--max-watchers", "5"},
         true},
        {{"--max-watchers", "1001"}, false},
        {{"--max-watchers", "-1"}, false},
        {{"--bot-think", "10001"}, false},
        {{"--port"}, false},
        {{"--port", "0"}, false},
        {{"--port", "70000"}, false},
        {{"--bots", "3"}, false},
        {{"--stake", "-1"}, false},
        {{"--log-level", "loud"}, false},
        {{"--seed", "12abc"}, false},
        {{"--frobnicate"}, false},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = ParseOptions(c.args);
        // The first argument is printed so a failing case can be found.
        EXPECT_EQ(p.options.has_value(), c.ok) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(p.failed, !c.ok);
    }
    // cases[1] is the line that sets every option, so its values are checked one by one.
    const Options o = *ParseOptions(cases[1].args).options;
    EXPECT_EQ(o.port, 5000);
    EXPECT_EQ(o.db, "x.db");
    EXPECT_TRUE(o.core.openRegistration);
    EXPECT_EQ(o.core.maxBotsPerTable, 1);
    // --bot-delay is given in seconds and stored in milliseconds: 3 becomes 3000.
    EXPECT_EQ(o.core.botDelayMs, 3000);
    EXPECT_EQ(o.core.seed, 9u);
    EXPECT_EQ(o.core.turnSeconds, 20);
    EXPECT_EQ(o.core.stake, 500u);
    EXPECT_EQ(o.core.multiplier, 3u);
    EXPECT_EQ(o.logLevel, LogLevel::Debug);
    EXPECT_EQ(o.httpPort, 8080);
    // --bot-think 400 becomes a range from half to one and a half times the value: 200 to 600 ms.
    EXPECT_EQ(o.core.botThinkMinMs, 200);
    EXPECT_EQ(o.core.botThinkMaxMs, 600);
    EXPECT_EQ(o.core.maxWatchersPerTable, 5);
    EXPECT_EQ(ParseOptions({}).options->core.maxWatchersPerTable, 20);
    // --help yields no options but does not count as a failure.
    EXPECT_FALSE(ParseOptions({"--help"}).failed);
}

TEST(Options, OperatorLines) {
    using V = OperatorCommand::Verb;
    struct Case {
        const char* line;
        V verb;
        const char* name;
        const char* text;
    };
    // Leading and trailing blanks and a trailing carriage return are dropped; kick without a name
    // and say without text are Unknown, while an empty line is None.
    const std::vector<Case> cases = {
        {"kick alice 请离开", V::Kick, "alice", "请离开"},
        {"  kick bob  ", V::Kick, "bob", ""},
        {"kick", V::Unknown, "", ""},
        {"say 今晚十点维护", V::Say, "", "今晚十点维护"},
        {"say", V::Unknown, "", ""},
        {"tables", V::Tables, "", ""},
        {"quit\r", V::Quit, "", ""},
        {"", V::None, "", ""},
        {"dance", V::Unknown, "", ""},
    };
    for (const Case& c : cases) {
        const OperatorCommand o = ParseOperatorLine(c.line);
        EXPECT_EQ(o.verb, c.verb) << c.line;
        EXPECT_EQ(o.name, c.name) << c.line;
        EXPECT_EQ(o.text, c.text) << c.line;
    }
}

TEST(HttpPages, RoutesAndRefusals) {
    struct Case {
        const char* head;
        int status;
        const char* contains;
    };
    const std::vector<Case> cases = {
        {"GET / HTTP/1.1\r\nHost: x", 200, "/status"},
        {"GET /ad/adddz.php HTTP/1.1", 200, "zindle"},
        {"GET /ad/adddz_86.php?x=1 HTTP/1.0", 200, "font-size:11px"},
        {"GET /gameinfo/zindle/index.php HTTP/1.1", 200, "游戏规则"},
        {"GET /notice HTTP/1.1", 200, "欢迎"},
        {"GET /gameinfo/zindle/shuffle.php HTTP/1.1", 200, "随机换座"},
        {"GET /status HTTP/1.1", 200, "&lt;b&gt;"},
        {"GET /nothing HTTP/1.1", 404, "not found"},
        {"POST / HTTP/1.1", 405, "not allowed"},
        {"GET", 400, "bad request"},
        {"GET nothing HTTP/1.1", 400, "bad request"},
    };
    for (const Case& c : cases) {
        // Every request gets the same table text, which holds markup, so the /status case shows it
        // is escaped.
        const HttpResponse r = RespondTo(c.head, [] { return std::string("<b>table</b>"); });
        EXPECT_EQ(r.status, c.status) << c.head;
        EXPECT_NE(r.body.find(c.contains), std::string::npos) << c.head;
    }
    // HEAD is answered like GET but, with the flag set, the serialized answer must end at the
    // blank line after the headers.
    const std::string wire = Serialize(RespondTo("HEAD / HTTP/1.1", {}), true);
    EXPECT_EQ(wire.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(wire.substr(wire.size() - 4), "\r\n\r\n") << "no body after HEAD";
}

TEST(HttpPages, ServedOverLoopback) {
    std::ostringstream logText;
    Logger log(LogLevel::Error, &logText);
    HttpResponder http(log, [] { return std::string("1 table"); });
    std::string error;
    ASSERT_TRUE(http.Listen(0, &error)) << error;
    QTcpSocket client;
    client.connectToHost("127.0.0.1", http.Port());
    ASSERT_TRUE(client.waitForConnected(3000));
    client.write("GET /status HTTP/1.1\r\nHost: localhost\r\n\r\n");
    QByteArray answer;
    // Reads until the responder closes the connection, then takes anything still buffered.
    WaitUntil([&] {
        answer += client.readAll();
        return client.state() == QAbstractSocket::UnconnectedState;
    });
    answer += client.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK"));
    EXPECT_TRUE(answer.contains("1 table"));
}

}  // namespace
}  // namespace zindle::server

// The server binary stopped as a service manager stops it: SIGTERM in the middle of a hand.
// It must end by itself with status 0 after writing its tables, so that the next start
// takes the hand up again. The server reads its settings from an options file, as the
// installed service does.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/server_messages.h"

namespace zindle::server {
namespace {

namespace pr = zindle::protocol;

// Polls done while pumping the Qt event loop in slices of at most 20 ms, so socket and process
// signals are delivered during the wait. It returns done's own result once more, so a condition
// met right at the deadline still counts as true.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Gets an unused loopback port by listening on port 0 and reading the port the system assigned.
// The listener closes when s goes out of scope, so the port is released before the server binds
// it.
int FreeLoopbackPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Runs the server binary as a child process with stdout and stderr merged into one channel, and
// gathers all of its output in log_. The destructor kills a child that is still running, so a
// failed assertion does not leave the process behind.
class ServerProcess {
public:
    explicit ServerProcess(const QString& config) {
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        // readyRead fires only while the event loop runs, which is why every wait goes through
        // WaitUntil.
        QObject::connect(&proc_, &QProcess::readyRead, [this] { log_ += proc_.readAll(); });
        proc_.start(ZINDLE_SERVER_BINARY, {"--config", config});
    }
    ~ServerProcess() {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    // Waits up to 15 s for text to appear in the output, and stops early once the process has
    // exited. The final contains check makes an exit without the text return false. After the
    // process has ended the wait returns at once, so the text must already be in log_.
    bool Logged(const char* text) {
        return WaitUntil([&] { return log_.contains(text) || proc_.state() == QProcess::NotRunning; }, 15000) &&
               log_.contains(text);
    }
    // Sends SIGTERM to the child's pid, the signal a service manager uses to stop it, and returns
    // without waiting.
    void Terminate() { ::kill(static_cast<pid_t>(proc_.processId()), SIGTERM); }
    bool Ended(int ms) { return WaitUntil([&] { return proc_.state() == QProcess::NotRunning; }, ms); }
    // Death by a signal maps to -1, so the comparison with 0 fails if the server was killed by
    // SIGTERM instead of handling it and exiting.
    int ExitCode() const { return proc_.exitStatus() == QProcess::NormalExit ? proc_.exitCode() : -1; }
    std::string Log() const { return log_.toStdString(); }

private:
    QProcess proc_;
    QByteArray log_;
};

// A player that logs in and declares itself ready; it notes the start of a hand.
class ReadyPlayer {
public:
    ReadyPlayer(int port, const std::string& name) : name_(name) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { Read(); });
        socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    }
    // Waits for the connection and then logs in. The ready reply is sent from Read when PlayerInfo
    // arrives, so this only waits for HandStart.
    bool PlayAHand() {
        if (!WaitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 5000)) return false;
        Write(*pr::BuildLogin(name_, "pw"));
        return WaitUntil([&] { return handStarted_; }, 30000);
    }

private:
    // Cuts whole packets of kPacketSize bytes off the front of buffer_. A partial packet stays in
    // the buffer until the next readyRead completes it.
    void Read() {
        buffer_ += socket_.readAll();
        while (buffer_.size() >= static_cast<qsizetype>(pr::kPacketSize)) {
            pr::Packet p;
            std::memcpy(p.data(), buffer_.constData(), pr::kPacketSize);
            buffer_.remove(0, pr::kPacketSize);
            // Replies only to the first PlayerInfo, while seat_ still holds its initial 0. The
            // seat is taken from the low four bits of the receiver-seat byte.
            if (p[pr::kCommandOffset] == pr::cmd::PlayerInfo && seat_ == 0) {
                seat_ = p[pr::player_info::kReceiverSeat] & 0x0F;
                Write(pr::BuildReadyOrLeave(seat_, true));
            }
            if (p[pr::kCommandOffset] == pr::cmd::HandStart) handStarted_ = true;
        }
    }
    void Write(const pr::Packet& p) {
        // flush pushes the packet out at once, without waiting for the event loop to write it.
        socket_.write(reinterpret_cast<const char*>(p.data()), static_cast<qint64>(p.size()));
        socket_.flush();
    }
    std::string name_;
    QTcpSocket socket_;
    QByteArray buffer_;
    std::uint8_t seat_ = 0;
    bool handStarted_ = false;
};

// The two bots with no delay fill the table beside alice, so her ready alone lets a hand start.
TEST(ServerStop, SigtermInTheMiddleOfAHandWritesTheTableAndTheNextStartTakesItUp) {
    QTemporaryDir dir;
    const int port = FreeLoopbackPort();
    const QString config = dir.filePath("server.conf");
    // The temporary ofstream is flushed and closed at the end of this statement, before the server
    // reads the file.
    std::ofstream(config.toStdString()) << "# as the installed service has it\n"
                                        << "host = 127.0.0.1\nport = " << port << "\n"
                                        << "db = " << dir.filePath("zindle-server.db").toStdString() << "\n"
                                        << "instance = stop-test\nopen\nbots = 2\nbot-delay = 0\n"
                                        << "bot-think = 5000\nturn-seconds = 60\nhash-iterations = 1000\n";
    {
        // The inner block destroys this server and the player before the second start. The restart
        // then reuses the same options file, database file and port.
        ServerProcess server(config);
        ASSERT_TRUE(server.Logged("listening on port")) << server.Log();
        ReadyPlayer player(port, "alice");
        ASSERT_TRUE(player.PlayAHand()) << server.Log();

        // SIGTERM is sent only after HandStart has been seen, so it lands while the hand is in
        // progress.
        server.Terminate();
        // The 10 s bound separates a clean shutdown from one that hangs.
        ASSERT_TRUE(server.Ended(10000)) << "still running 10 s after SIGTERM\n" << server.Log();
        EXPECT_EQ(server.ExitCode(), 0) << server.Log();
        EXPECT_TRUE(server.Logged("stopped")) << server.Log();
    }
    ServerProcess again(config);
    ASSERT_TRUE(again.Logged("listening on port")) << again.Log();
    // This log line from the second start is the evidence that the interrupted table was written
    // at shutdown and read back.
    EXPECT_NE(again.Log().find("1 table(s) taken up"), std::string::npos) << again.Log();
}

}  // namespace
}  // namespace zindle::server

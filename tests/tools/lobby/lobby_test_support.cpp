/*
 * Runs the zindle-lobby binary as a child QProcess in a chosen environment and gathers its
 * standard output and error into two buffers as they arrive. Tests can write to its input and poll
 * for a line, for error text or for its exit. Polling goes through WaitFor, which keeps processing
 * events between checks so the readyRead handlers can fill the buffers while a test waits. The
 * fake-client helpers only place file paths and script values into an environment, and the client
 * itself writes those files.
 */
#include "lobby_test_support.h"

#include <QTest>

#include <fstream>
#include <sstream>

namespace zindle::lobby::test {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each newline but still keeps a last line that has none, and empty text yields
    // no lines.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string FakeClientArgsFile(const std::string& dir) { return dir + "/args"; }
std::string FakeClientReceivedFile(const std::string& dir) { return dir + "/received"; }
std::string FakeClientPidFile(const std::string& dir) { return dir + "/pid"; }

void AddFakeClientScript(QProcessEnvironment& env, const std::string& dir, const FakeClientScript& script) {
    env.insert("FAKE_CLIENT_ARGS_FILE", QString::fromStdString(FakeClientArgsFile(dir)));
    env.insert("FAKE_CLIENT_RECEIVED_FILE", QString::fromStdString(FakeClientReceivedFile(dir)));
    env.insert("FAKE_CLIENT_PID_FILE", QString::fromStdString(FakeClientPidFile(dir)));
    env.insert("FAKE_CLIENT_POST", QString::fromStdString(script.post));
    env.insert("FAKE_CLIENT_EXPECT", QString::number(script.expect));
    env.insert("FAKE_CLIENT_EXIT", QString::number(script.exitCode));
}

// Starts from the test process's own environment, so the XDG_RUNTIME_DIR set in main carries over.
// It then strips both display variables and forces xcb, so any attempt to open a window fails, and
// drops the credential and proxy-password variables so no outside value reaches the lobby.
QProcessEnvironment LobbyEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("ZINDLE_LOBBY_CREDENTIAL");
    env.remove("ZINDLE_LOBBY_PROXY_PASSWORD");
    return env;
}

HeadlessLobby::HeadlessLobby(const QStringList& args, const QProcessEnvironment& env) {
    proc_.setProcessEnvironment(env);
    // Either signal drains both streams, so both buffers stay current whichever stream spoke.
    QObject::connect(&proc_, &QProcess::readyReadStandardOutput, [this] { Collect(); });
    QObject::connect(&proc_, &QProcess::readyReadStandardError, [this] { Collect(); });
    proc_.start(ZINDLE_LOBBY_BINARY, args);
    proc_.waitForStarted();
}

HeadlessLobby::~HeadlessLobby() {
    // A lobby still running at teardown is killed, and the destructor waits up to five seconds for
    // it, so a failed test leaves no child behind.
    if (proc_.state() != QProcess::NotRunning) {
        proc_.kill();
        proc_.waitForFinished(5000);
    }
}

void HeadlessLobby::Collect() {
    out_ += proc_.readAllStandardOutput().toStdString();
    err_ += proc_.readAllStandardError().toStdString();
}

void HeadlessLobby::Write(const std::string& text) {
    proc_.write(text.data(), static_cast<qint64>(text.size()));
    proc_.waitForBytesWritten(5000);
}

std::vector<std::string> HeadlessLobby::OutputLines() {
    // Collects first so output that arrived since the last event is included; unfinished text at
    // the end also shows up as a line.
    Collect();
    return SplitLines(out_);
}

std::string HeadlessLobby::Errors() {
    Collect();
    return err_;
}

bool HeadlessLobby::WaitForOutputLine(const std::string& line, int timeoutMs) {
    return WaitFor([&] {
        for (const std::string& l : OutputLines())
            if (l == line) return true;
        return false;
    }, timeoutMs);
}

bool HeadlessLobby::WaitForError(const std::string& part, int timeoutMs) {
    return WaitFor([&] { return Errors().find(part) != std::string::npos; }, timeoutMs);
}

bool HeadlessLobby::WaitExit(int timeoutMs) {
    const bool ended = WaitFor([&] { return proc_.state() == QProcess::NotRunning; }, timeoutMs);
    // Collects after the wait so output written just before the exit is in the buffers when the
    // test reads them.
    Collect();
    return ended;
}

}  // namespace zindle::lobby::test

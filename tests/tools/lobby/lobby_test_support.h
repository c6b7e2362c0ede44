#pragma once
// Helpers of the lobby tests: the headless zindle-lobby as a child process, and the files
// through which the fake client tells what it saw.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zindle::lobby::test {

// Waits, processing events, until `done` holds; false on timeout.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

std::string ReadFile(const std::string& path);
std::vector<std::string> SplitLines(const std::string& text);

// Environment for the fake client: what it posts, how many messages it waits for and how
// it exits; it records its arguments and what it received in files under `dir`.
struct FakeClientScript {
    std::string post;  // e.g. "1126 771"
    int expect = 0;
    int exitCode = 0;
};
void AddFakeClientScript(QProcessEnvironment& env, const std::string& dir, const FakeClientScript& script);
std::string FakeClientArgsFile(const std::string& dir);
std::string FakeClientReceivedFile(const std::string& dir);
std::string FakeClientPidFile(const std::string& dir);

// zindle-lobby run headless, with no display to be had: QT_QPA_PLATFORM names a platform
// that cannot start here, so any attempt to open one would end the program.
class HeadlessLobby {
public:
    HeadlessLobby(const QStringList& args, const QProcessEnvironment& env);
    ~HeadlessLobby();

    void Write(const std::string& text);
    // Waits until a line of standard output (or error) is exactly `line` / holds `part`.
    bool WaitForOutputLine(const std::string& line, int timeoutMs = 10000);
    bool WaitForError(const std::string& part, int timeoutMs = 10000);
    bool WaitExit(int timeoutMs = 10000);
    int ExitCode() const { return proc_.exitCode(); }
    bool Crashed() const { return proc_.exitStatus() == QProcess::CrashExit; }
    std::vector<std::string> OutputLines();
    std::string Errors();
    qint64 Pid() const { return proc_.processId(); }

private:
    void Collect();
    QProcess proc_;
    std::string out_;
    std::string err_;
};

// The environment the lobby runs in: this test's private runtime folder, no display.
QProcessEnvironment LobbyEnvironment();

}  // namespace zindle::lobby::test

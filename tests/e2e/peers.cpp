#include "peers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/qt/lobby_channel_path.h"
#include "platform/qt/web_engine_module.h"

namespace zindle::e2e {

// QTest::qWaitFor checks `done` again and again, processing events between checks. This is what
// lets the socket and process handlers in this file run while a test waits.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

// Tries up to 200 random ports in 20000–31999. For each one it checks that a listen on loopback
// succeeds, then closes the probe as it goes out of scope. Returns 0 when all 200 tries are taken.
int FreePort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto candidate = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, candidate)) return candidate;
    }
    return 0;
}

// Fields are joined by '$' in the layout the client reads. The port is the only part that varies.
std::string AliceLine(int port) {
    return "alice$secret$127.0.0.1$" + std::to_string(port) + "$杭州$0$$0$$$1$Lobby T$My Table$$$";
}

// Every other field keeps its default value.
protocol::PlayerInfoFields StandInPlayer(const char* name, std::uint8_t seatBit) {
    protocol::PlayerInfoFields f;
    f.name = name;
    f.nick = name;
    f.seatBit = seatBit;
    f.coins = 1000;
    return f;
}

// Merged channels put stderr into the same log as stdout. The readyRead handler keeps appending to
// log_ while events are processed.
ServerProcess::ServerProcess(int port, const std::string& dir, const QStringList& extra) {
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&proc_, &QProcess::readyRead, [this] { log_ += proc_.readAll(); });
    const QStringList args{"--port", QString::number(port), "--host", "127.0.0.1", "--open", "--bot-delay", "1",
                           "--hash-iterations", "1000", "--db", QString::fromStdString(dir + "/accounts.db")};
    proc_.start(ZINDLE_SERVER_BINARY, args + extra);
    proc_.waitForStarted(5000);
}

// The child is always killed. Up to 3 s goes to reaping it, so no process outlives the test.
ServerProcess::~ServerProcess() {
    proc_.kill();
    proc_.waitForFinished(3000);
}

// Pending output is read first, so Log() still shows what the server wrote just before the kill.
void ServerProcess::Kill() {
    log_ += proc_.readAll();
    proc_.kill();
    proc_.waitForFinished(3000);
}

// The newline ends the command line. The write is pushed out within a second, so the command is
// sent before the caller moves on.
void ServerProcess::Command(const std::string& line) {
    proc_.write(QByteArray::fromStdString(line + "\n"));
    proc_.waitForBytesWritten(1000);
}

// Drains anything the handler has not yet taken, then keeps only the last 4000 bytes of everything
// seen.
std::string ServerProcess::Log() {
    log_ += proc_.readAll();
    return log_.right(4000).toStdString();
}

// The temporary folder is made owner-only (0700) and, with overwrite, becomes this process's
// XDG_RUNTIME_DIR. Clients started afterwards inherit it through
// QProcessEnvironment::systemEnvironment.
RuntimeDir::RuntimeDir() {
    ::chmod(dir_.path().toLocal8Bit().constData(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit().constData(), 1);
    platform::qt::EnsurePrivateRuntimeDir(nullptr);
}

// Listens on the lobby socket path for `title`. Every connection's bytes are decoded into 32-bit
// words in `received`.
FakeLobby::FakeLobby(const std::string& title) {
    const QString path = QString::fromStdString(platform::qt::LobbySocketPath(title));
    // On Unix this removes a socket file left at the same path, which would otherwise make listen
    // fail.
    QLocalServer::removeServer(path);
    server_.listen(path);
    QObject::connect(&server_, &QLocalServer::newConnection, [this] {
        while (QLocalSocket* s = server_.nextPendingConnection()) {
            clients_.push_back(s);
            QObject::connect(s, &QLocalSocket::readyRead, [this, s] {
                buffer_ += s->readAll();
                // Only whole 4-byte words are taken. A shorter tail waits in buffer_ for the next
                // read. Words are little-endian: bytes 01 02 00 00 give 0x0201 = 513.
                while (buffer_.size() >= 4) {
                    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.constData());
                    // b[3] is widened to 32 bits before the 24-bit shift, so a high byte of 0x80
                    // or more does not shift into an int's sign bit.
                    received.push_back(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24));
                    buffer_.remove(0, 4);
                }
            });
        }
    });
}

// Linear scan over every word received so far, from any connection.
bool FakeLobby::Saw(std::uint32_t m) const {
    for (auto r : received) {
        if (r == m) return true;
    }
    return false;
}

// Writes the word little-endian, the same order the receive side decodes, to every client that
// ever connected. Each socket is flushed so the bytes leave now.
void FakeLobby::Send(std::uint32_t m) {
    const char bytes[4] = {static_cast<char>(m), static_cast<char>(m >> 8), static_cast<char>(m >> 16),
                           static_cast<char>(m >> 24)};
    for (auto* s : clients_) {
        s->write(bytes, 4);
        s->flush();
    }
}

// The port starts at 0 and stays 0 if all 200 random tries in 20000–31999 fail to listen.
FakeServer::FakeServer() {
    // A queue of one waiting connection: one filler makes it full (Hold).
    server_.setListenBacklogSize(0);
    for (int attempt = 0; attempt < 200 && port == 0; ++attempt) {
        const auto candidate = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        if (server_.listen(QHostAddress::LocalHost, candidate)) port = candidate;
    }
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* conn = server_.nextPendingConnection()) Take(conn);
    });
}

// Each real connection replaces conn_ and resets lastReceived. An older connection still adds to
// `received`, but not to lastReceived, because it no longer equals conn_.
void FakeServer::Take(QTcpSocket* conn) {
    // This is the socket Hold used to fill the queue, accepted once Release resumes. It is aborted
    // so it never counts as a client or becomes conn_.
    if (fillerPort_ != 0 && conn->peerPort() == fillerPort_) {
        conn->abort();
        return;
    }
    ++connections;
    conn_ = conn;
    lastReceived.clear();
    QObject::connect(conn, &QTcpSocket::readyRead, [this, conn] {
        const QByteArray bytes = conn->readAll();
        received += bytes;
        if (conn == conn_) lastReceived += bytes;
    });
}

// abort resets the connection at once, with no graceful close. conn_ keeps pointing at the socket,
// so Connected() stays true.
void FakeServer::Drop() {
    if (conn_ != nullptr) conn_->abort();
}

// Accepting pauses first so the filler stays in the backlog of one and fills it. Its local port is
// remembered so Take can recognise it later.
void FakeServer::Hold() {
    server_.pauseAccepting();
    filler_ = std::make_unique<QTcpSocket>();
    filler_->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    filler_->waitForConnected(2000);
    fillerPort_ = filler_->localPort();
}

// Queued connections, the filler first, are accepted again and go through Take.
void FakeServer::Release() {
    server_.resumeAccepting();
}

// Needs a connection taken first (Connected() true); conn_ is dereferenced unchecked.
void FakeServer::Send(const protocol::Packet& p) {
    conn_->write(reinterpret_cast<const char*>(p.data()), static_cast<qint64>(p.size()));
    conn_->flush();
}

void FakeServer::SendAll(const std::vector<protocol::Packet>& packets) {
    QByteArray bytes;
    for (const auto& p : packets) bytes.append(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
    conn_->write(bytes);
    conn_->flush();
}

// Both tools are looked up on PATH.
bool HaveXTools() {
    return !QStandardPaths::findExecutable("Xvfb").isEmpty() && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

XDisplay::XDisplay(int width, int height) {
    // Xvfb picks a display number nobody uses and takes it under its lock file, then
    // writes the number on the descriptor given (its standard output): two tests starting
    // displays at the same moment never pick the same one.
    xvfb_.setReadChannel(QProcess::StandardOutput);
    // "-displayfd 1" makes Xvfb write the display number to its stdout. The screen is width×height
    // at 24-bit depth, with no TCP listener.
    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(width).arg(height), "-nolisten",
                         "tcp"});
    if (!xvfb_.waitForStarted(5000)) return;
    QByteArray said;
    // Collects stdout until a newline arrives or Xvfb stops, for up to 20 s.
    const bool named = WaitFor([&] {
        said += xvfb_.readAllStandardOutput();
        return said.contains('\n') || xvfb_.state() != QProcess::Running;
    }, 20000);
    bool isNumber = false;
    // For example, "7\n" trims to 7, and the display is ready only if Xvfb still runs and
    // /tmp/.X11-unix/X7 exists; Name() then gives ":7". On any failure name_ stays empty and Xvfb
    // is killed.
    const int n = said.trimmed().toInt(&isNumber);
    ready_ = named && isNumber && xvfb_.state() == QProcess::Running &&
             QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n));
    if (!ready_) {
        xvfb_.kill();
        xvfb_.waitForFinished(2000);
        return;
    }
    name_ = ":" + std::to_string(n);
}

// SIGTERM first, so Xvfb can remove its lock and socket. SIGKILL follows only if it has not exited
// within 3 s.
XDisplay::~XDisplay() {
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(3000)) xvfb_.kill();
    }
}

// Each action is one xdotool process with DISPLAY set to this display. Success needs it to finish
// within 5 s, exit normally and return 0.
bool XDisplay::Run(const QStringList& args) const {
    QProcess tool;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(name_));
    tool.setProcessEnvironment(env);
    tool.start("xdotool", args);
    return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XDisplay::Click(double x, double y) const {
    // Coordinates are truncated to whole pixels. --sync waits until the pointer has moved before
    // the click is sent.
    return Run({"mousemove", "--sync", QString::number(static_cast<int>(x)), QString::number(static_cast<int>(y)),
                "click", "1"});
}

bool XDisplay::MoveTo(double x, double y) const {
    return Run({"mousemove", "--sync", QString::number(static_cast<int>(x)), QString::number(static_cast<int>(y))});
}

bool XDisplay::DoubleClick(double x, double y) const {
    // Two button-1 clicks 80 ms apart, at the synced pointer position.
    return Run({"mousemove", "--sync", QString::number(static_cast<int>(x)), QString::number(static_cast<int>(y)),
                "click", "--repeat", "2", "--delay", "80", "1"});
}

bool XDisplay::Type(const std::string& text) const {
    // 40 ms between keystrokes.
    return Run({"type", "--delay", "40", QString::fromStdString(text)});
}

bool XDisplay::Key(const std::string& keysym) const { return Run({"key", QString::fromStdString(keysym)}); }

namespace {

// Debian's QtWebEngine frees an object of its own through a pointer of another type in
// WebContentsAdapter's destructor, so a sanitized client that loads the engine module aborts
// with AddressSanitizer's new-delete-type-mismatch whenever a page goes away: the engine's
// fault, not the client's. A client with the module beside it runs with that one check off;
// every other check stays on, and a client without the module keeps that one as well.
// (Builds without sanitizers read no ASAN_OPTIONS.)
constexpr char kEngineMismatchOff[] = "new_delete_type_mismatch=0";

// Returns early, leaving ASAN_OPTIONS as it was, when the web panel module file is not in the
// binary's folder.
void SetAsideEngineMismatch(const QString& binary, QProcessEnvironment& env) {
    if (!QFileInfo::exists(QFileInfo(binary).dir().filePath(QString::fromLatin1(platform::qt::kWebPanelModuleFile)))) {
        return;
    }
    const QString options = env.value("ASAN_OPTIONS");
    // Appends with ':' so options already set survive: "detect_leaks=1" becomes
    // "detect_leaks=1:new_delete_type_mismatch=0".
    env.insert("ASAN_OPTIONS", options.isEmpty() ? QString(kEngineMismatchOff) : options + ":" + kEngineMismatchOff);
}

}  // namespace

// Every filesystem call uses the error_code overload, so a failed copy is not reported, and the
// target path is returned either way.
std::string CopyClientInto(const std::string& folder) {
    const std::filesystem::path target = std::filesystem::path(folder) / "zindle";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy_file(ZINDLE_CLIENT_BINARY, target, std::filesystem::copy_options::overwrite_existing, error);
    // The quick phrases, the modules and the fine pictures the client loads from beside itself.
    const auto staged = std::filesystem::path(ZINDLE_CLIENT_BINARY).parent_path();
    for (const char* file : {"chat.ini", "zindle-sound.so", "pictures@2x.rcc"}) {
        std::filesystem::copy_file(staged / file, std::filesystem::path(folder) / file,
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    // Adds owner read, write and execute so the copy can be started.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    return target.string();
}

// A display name selects xcb on that display; without one the client runs offscreen.
// options.environment is applied after the defaults, so it can override QT_QPA_PLATFORM or the
// dialog timeout. The state-dump path and the ASAN option come later and win over it.
ClientProcess::ClientProcess(const std::string& line, const std::string& stateDump, const ClientOptions& options)
    : dumpPath_(stateDump) {
    auto env = QProcessEnvironment::systemEnvironment();
    if (options.display.empty()) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(options.display));
    }
    if (!options.runtimeDir.empty()) env.insert("XDG_RUNTIME_DIR", QString::fromStdString(options.runtimeDir));
    env.insert("ZINDLE_DIALOG_TIMEOUT_MS", "100");
    for (const auto& [name, value] : options.environment) env.insert(QString::fromStdString(name), QString::fromStdString(value));
    if (!stateDump.empty()) env.insert("ZINDLE_STATE_DUMP", QString::fromStdString(stateDump));
    const QString binary = options.binary.empty() ? QString(ZINDLE_CLIENT_BINARY) : QString::fromStdString(options.binary);
    SetAsideEngineMismatch(binary, env);
    proc_.setProcessEnvironment(env);
    // Only stderr is collected; stdout is left unread.
    QObject::connect(&proc_, &QProcess::readyReadStandardError, [this] { err_ += proc_.readAllStandardError(); });
    proc_.start(binary, {QString::fromStdString(line)});
    proc_.waitForStarted(5000);
}

// Kills only a client still running.
ClientProcess::~ClientProcess() {
    if (proc_.state() != QProcess::NotRunning) {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
}

// Polls the process state with events processed, so a client that exits is noticed.
bool ClientProcess::WaitExit(int timeoutMs) {
    return WaitFor([this] { return proc_.state() == QProcess::NotRunning; }, timeoutMs);
}

// Drains what the handler has not taken yet and returns all stderr so far.
std::string ClientProcess::Stderr() {
    err_ += proc_.readAllStandardError();
    return err_.toStdString();
}

// Reads the file again on every call. Returns an empty string when it cannot be opened, for
// example before the client first writes it or when no dump path was given.
std::string ClientProcess::Dump() const {
    QFile f(QString::fromStdString(dumpPath_));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

}  // namespace zindle::e2e

/*
 * Provides the SOCKS5 peers for the end-to-end tests: helpers that pick a free loopback port and
 * find programs, a child-process runner for external proxy programs, a danted launcher, a
 * throwaway system account, and an in-process scripted proxy. ProxyProcess owns the QProcess and
 * retries on fresh ports, calling the caller's argument builder once per port; Danted uses that
 * builder to rewrite its config for each port. ScriptedProxy is driven by Qt signals. Client bytes
 * collect in `in_` and are parsed by a stage machine (greeting, credentials, connect, upstream,
 * tunnel). Every reply passes through ToClient, which can drip bytes out on a timer.
 */
#include "proxy_peers.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

#include <atomic>

namespace zindle::e2e {

namespace {

// Reads a byte as unsigned, so length and address bytes above 127 do not turn negative.
std::uint8_t U8(const QByteArray& b, qsizetype i) { return static_cast<std::uint8_t>(b[i]); }

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

// Big-endian, as SOCKS sends ports: 1080 gives 0x04, 0x38.
QByteArray PortBytes(int port) { return Bytes({(port >> 8) & 0xFF, port & 0xFF}); }

}  // namespace

int UnusedLoopbackPort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        // bounded(12000) yields 0..11999, so candidates run from 20000 to 31999.
        const auto candidate = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        // The probe closes on return, so the port is free again; another process may still take it
        // before the caller binds, which is why Start retries.
        if (probe.listen(QHostAddress::LocalHost, candidate)) return candidate;
    }
    return 0;
}

std::string FindProgram(const std::string& program) {
    const QString name = QString::fromStdString(program);
    QString path = QStandardPaths::findExecutable(name);
    // Falls back to the system folders when PATH lacks them, which matters for sbin tools such as
    // useradd.
    if (path.isEmpty()) path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    return path.toStdString();
}

// ---------------------------------------------------------------------------------------

ProxyProcess::~ProxyProcess() {
    // Asks politely first and waits up to 5 s; only then kills and waits up to 3 s more.
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.terminate();
    if (!proc_.waitForFinished(5000)) {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
}

// `args` is called once per attempt with the new port, so the program's configuration always names
// the port being tried; `port` is left at 0 after five failures.
bool ProxyProcess::Start(const std::string& program, const std::function<QStringList(int)>& args) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = UnusedLoopbackPort();
        if (port != 0 && StartOnce(program, args(port))) return true;
    }
    port = 0;
    return false;
}

bool ProxyProcess::StartOnce(const std::string& program, const QStringList& args) {
    // A process left from a failed attempt is killed before the next one starts.
    if (proc_.state() != QProcess::NotRunning) {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
    // Drops the previous attempt's readyRead handler so output is not appended twice; `out_`
    // itself keeps the text of earlier attempts.
    proc_.disconnect();
    // Merged so that programs logging to stderr, as danted is told to, still land in `out_`.
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&proc_, &QProcess::readyReadStandardOutput, [this] { out_ += proc_.readAllStandardOutput(); });
    proc_.start(QString::fromStdString(program), args);
    if (!proc_.waitForStarted(5000)) return false;
    // Up when the port takes a connection; a program that could not bind exits instead.
    for (int waited = 0; waited < 10000; waited += 20) {
        // An exited process is taken as a failed bind, so Start moves on to another port.
        if (proc_.state() == QProcess::NotRunning) return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        // qWait spins the event loop, which lets the readyRead handler collect output while
        // waiting.
        QTest::qWait(20);
    }
    return false;
}

std::string ProxyProcess::Output() {
    // Picks up output that arrived without a processed readyRead signal.
    out_ += proc_.readAllStandardOutput();
    return out_.toStdString();
}

// ---------------------------------------------------------------------------------------

Danted::Danted(bool usernameAuth) : usernameAuth_(usernameAuth) {}

bool Danted::Start(const std::string& program) {
    const QString conf = dir_.filePath("danted.conf");
    const QString pid = dir_.filePath("danted.pid");
    // The builder writes a fresh config for each port tried; `conf` and `pid` are captured by
    // reference, which holds because Start runs to completion before they go out of scope.
    return proc_.Start(program, [&](int port) {
        QByteArray text;
        text += "logoutput: stderr\n";
        text += "internal: 127.0.0.1 port = " + QByteArray::number(port) + "\n";
        text += "external: 127.0.0.1\n";
        text += "clientmethod: none\n";
        text += usernameAuth_ ? "socksmethod: username\n" : "socksmethod: none\n";
        if (::geteuid() == 0) {
            // Reading the password database for user names takes root.
            text += "user.privileged: root\n";
            text += "user.unprivileged: nobody\n";
        }
        // Only loopback clients are served, and only the connect command is passed.
        text += "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n";
        text += "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 command: connect }\n";
        QFile f(conf);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
        return QStringList{"-f", conf, "-p", pid, "-N", "1"};
    });
}

// ---------------------------------------------------------------------------------------

SystemAccount::SystemAccount(const std::string& password) {
    // `why` explains the failure; `made_` stays false, so the destructor does nothing.
    if (::geteuid() != 0) {
        why = "making a system account for the proxy's user name check takes root";
        return;
    }
    const std::string useradd = FindProgram("useradd");
    const std::string chpasswd = FindProgram("chpasswd");
    if (useradd.empty() || chpasswd.empty()) {
        why = "useradd or chpasswd is missing";
        return;
    }
    static std::atomic<int> serial{0};
    // Process id plus a per-process counter keeps names distinct across parallel test processes
    // and across several accounts in one: pid 4321 gives "zpx4321x0", then "zpx4321x1".
    name = "zpx" + std::to_string(::getpid()) + "x" + std::to_string(serial++);
    // nologin, or /bin/false when it is missing, so the account cannot get a shell.
    const QString shell = QString::fromStdString(FindProgram("nologin").empty() ? "/bin/false" : FindProgram("nologin"));
    if (QProcess::execute(QString::fromStdString(useradd),
                          {"-M", "-N", "-s", shell, "-c", "zindle proxy test", QString::fromStdString(name)}) != 0) {
        why = "useradd failed";
        return;
    }
    // Set before the password step, so the destructor removes the account even when chpasswd
    // fails.
    made_ = true;
    QProcess set;
    set.start(QString::fromStdString(chpasswd), {});
    set.waitForStarted(5000);
    // chpasswd reads "name:password" lines on its standard input.
    set.write(QByteArray::fromStdString(name + ":" + password + "\n"));
    // Closing input ends the list, letting chpasswd finish.
    set.closeWriteChannel();
    set.waitForFinished(10000);
    if (set.exitStatus() != QProcess::NormalExit || set.exitCode() != 0) why = "chpasswd failed";
}

SystemAccount::~SystemAccount() {
    if (!made_) return;
    const std::string userdel = FindProgram("userdel");
    if (!userdel.empty()) QProcess::execute(QString::fromStdString(userdel), {QString::fromStdString(name)});
}

// ---------------------------------------------------------------------------------------

ScriptedProxy::ScriptedProxy(Script script) : script_(std::move(script)) {
    // Same port range as UnusedLoopbackPort; `port` stays 0 if all 200 tries fail.
    for (int attempt = 0; attempt < 200 && port == 0; ++attempt) {
        const auto candidate = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        if (server_.listen(QHostAddress::LocalHost, candidate)) port = candidate;
    }
    // Only the first client is served; later connections are aborted while one is held.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            if (client_ != nullptr) {
                s->abort();  // one client a proxy
                continue;
            }
            client_ = s;
            client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QObject::connect(client_, &QTcpSocket::readyRead, [this] { OnClientBytes(); });
        }
    });
    upstream_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(&upstream_, &QTcpSocket::connected, [this] {
        if (script_.glueFirstPacket) return;  // the reply waits for the server's first packet
        // Moving to Tunnel and re-running the parser forwards any bytes the client sent while
        // waiting for the upstream connection.
        ToClient(ConnectReply(), script_.trickle);
        stage_ = Stage::Tunnel;
        OnClientBytes();
    });
    QObject::connect(&upstream_, &QTcpSocket::readyRead, [this] { OnUpstreamBytes(); });
    // In trickle mode one byte goes out every 2 ms.
    trickleTimer_.setInterval(2);
    QObject::connect(&trickleTimer_, &QTimer::timeout, [this] { TrickleOne(); });
}

// Loops until a stage needs more bytes: each case returns when `in_` is short and breaks after
// handling a whole message, so several pipelined messages are handled in one call.
void ScriptedProxy::OnClientBytes() {
    if (client_ == nullptr) return;
    in_ += client_->readAll();
    for (;;) {
        switch (stage_) {
            case Stage::Greeting: {
                if (in_.size() < 2) return;
                // Greeting is VER, NMETHODS, then the methods: 05 01 00 gives n = 3.
                const qsizetype n = 2 + U8(in_, 1);
                if (in_.size() < n) return;
                requests.push_back(in_.left(n));
                in_.remove(0, n);
                ToClient(Bytes({5, script_.method}), script_.trickle);
                // Method 2 leads to credentials and 0 to connect; any other answer, such as 255,
                // ends the handshake.
                stage_ = script_.method == 2 ? Stage::Credentials : script_.method == 0 ? Stage::Connect : Stage::Done;
                break;
            }
            case Stage::Credentials: {
                if (in_.size() < 2) return;
                const qsizetype userLen = U8(in_, 1);
                if (in_.size() < 3 + userLen) return;
                const qsizetype passwordLen = U8(in_, 2 + userLen);
                // Username/password request is VER, ULEN, user, PLEN, password: user "a" with
                // password "bc" gives 3 + 1 + 2 = 6.
                const qsizetype n = 3 + userLen + passwordLen;
                if (in_.size() < n) return;
                const bool ok = U8(in_, 0) == 1 && in_.mid(2, userLen).toStdString() == script_.user &&
                                in_.mid(3 + userLen, passwordLen).toStdString() == script_.password;
                requests.push_back(in_.left(n));
                in_.remove(0, n);
                // Status 0 accepts and 1 refuses; a refusal moves to Done.
                ToClient(Bytes({1, ok ? 0 : 1}), script_.trickle);
                stage_ = ok ? Stage::Connect : Stage::Done;
                break;
            }
            case Stage::Connect: {
                if (in_.size() < 5) return;
                const int type = U8(in_, 3);
                // VER CMD RSV ATYP, address, two port bytes: IPv4 is 4 + 4 + 2 = 10, IPv6 4 + 16 +
                // 2 = 22, and a name 5 + length + 2, so "game" gives 11. Unknown types end the
                // handshake.
                const qsizetype n = type == 1 ? 10 : type == 3 ? 7 + U8(in_, 4) : type == 4 ? 22 : 0;
                if (n == 0) {
                    stage_ = Stage::Done;
                    break;
                }
                if (in_.size() < n) return;
                const QByteArray msg = in_.left(n);
                requests.push_back(msg);
                in_.remove(0, n);
                QString host;
                if (type == 1) {
                    // Bytes 4 to 7 are the address, most significant first.
                    host = QHostAddress((quint32{U8(msg, 4)} << 24) | (quint32{U8(msg, 5)} << 16) |
                                        (quint32{U8(msg, 6)} << 8) | U8(msg, 7))
                               .toString();
                } else if (type == 3) {
                    host = QString::fromLatin1(msg.mid(5, U8(msg, 4)));
                } else {
                    stage_ = Stage::Done;  // this proxy forwards to IPv4 and names only
                    break;
                }
                const auto targetPort = static_cast<quint16>((U8(msg, n - 2) << 8) | U8(msg, n - 1));
                stage_ = Stage::Upstream;
                upstream_.connectToHost(host, targetPort);
                // Returns so that later client bytes stay in `in_` until the upstream connection
                // is up.
                return;
            }
            case Stage::Upstream: return;  // the game's bytes wait for the tunnel
            case Stage::Tunnel:
                if (!in_.isEmpty()) {
                    upstream_.write(in_);
                    upstream_.flush();
                    in_.clear();
                }
                return;
            // After a refusal or an unsupported request, client bytes are discarded.
            case Stage::Done: in_.clear(); return;
        }
    }
}

void ScriptedProxy::OnUpstreamBytes() {
    const QByteArray bytes = upstream_.readAll();
    // Once the reply has gone, server bytes are relayed straight through, never trickled.
    if (stage_ != Stage::Upstream) {
        ToClient(bytes, false);
        return;
    }
    held_ += bytes;
    // In glue mode the connect reply waits until at least 272 server bytes have arrived;
    // everything held goes out with it.
    if (held_.size() < 272) return;
    // The connect reply and the server's first packet leave in one write.
    ToClient(ConnectReply() + held_, false);
    held_.clear();
    stage_ = Stage::Tunnel;
    OnClientBytes();
}

void ScriptedProxy::ToClient(const QByteArray& bytes, bool trickle) {
    if (client_ == nullptr) return;
    // While queued bytes remain, even untrickled data joins the queue so it cannot overtake
    // earlier trickled bytes.
    if (trickle || !trickleQueue_.isEmpty()) {
        trickleQueue_ += bytes;
        if (!trickleTimer_.isActive()) trickleTimer_.start();
        return;
    }
    client_->write(bytes);
    client_->flush();
}

void ScriptedProxy::TrickleOne() {
    // The timer stops itself once the queue empties or no client is left; ToClient restarts it.
    if (trickleQueue_.isEmpty() || client_ == nullptr) {
        trickleTimer_.stop();
        return;
    }
    client_->write(trickleQueue_.left(1));
    client_->flush();
    trickleQueue_.remove(0, 1);
}

QByteArray ScriptedProxy::ConnectReply() const {
    // The bound port reported is the upstream socket's own local port.
    const int bound = upstream_.localPort();
    switch (script_.bound) {
        case Bound::Ipv4: return Bytes({5, 0, 0, 1, 127, 0, 0, 1}) + PortBytes(bound);
        // ATYP 4 with fifteen zero bytes then 1 is ::1, giving a 22-byte reply.
        case Bound::Ipv6: return Bytes({5, 0, 0, 4}) + QByteArray(15, '\0') + Bytes({1}) + PortBytes(bound);
        case Bound::Name: {
            const QByteArray name = "proxy.test";
            // ATYP 3, length 10, then "proxy.test" and the port: 17 bytes.
            return Bytes({5, 0, 0, 3, static_cast<int>(name.size())}) + name + PortBytes(bound);
        }
    }
    return {};
}

}  // namespace zindle::e2e

#include "server/network.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <cstring>

namespace zindle::server {

namespace {
constexpr int kTickMs = 100;
constexpr int kMaxPacketsPerSecond = 100;          // the client sends at most 20
constexpr qint64 kMaxUnsentBytes = 1 << 20;        // a reader that stopped reading
constexpr int kAcceptPauseMs = 250;                // out of descriptors: try again after this
}  // namespace

void FrameBuffer::Append(const char* data, std::size_t n) {
    if (start_ > 0 && start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    }
    bytes_.append(data, n);
}

std::optional<protocol::Packet> FrameBuffer::Next() {
    protocol::Packet p;
    if (!Next(p)) return std::nullopt;
    return p;
}

bool FrameBuffer::Next(protocol::Packet& p) {
    if (Pending() < protocol::kPacketSize) return false;
    std::memcpy(p.data(), bytes_.data() + start_, protocol::kPacketSize);
    start_ += protocol::kPacketSize;
    if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    } else if (start_ > 64 * 1024) {
        bytes_.erase(0, start_);
        start_ = 0;
    }
    return true;
}

NetworkServer::NetworkServer(Logger& log, QObject* parent) : QObject(parent), log_(log) {
    clock_.start();
    connect(&server_, &QTcpServer::newConnection, this, &NetworkServer::Accept);
    connect(&server_, &QTcpServer::acceptError, this, &NetworkServer::AcceptFailed);
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (core_) core_->Tick(Now());
    });
    tick_.start(kTickMs);
}

NetworkServer::~NetworkServer() {
    for (auto& [id, c] : connections_) {
        c.socket->disconnect(this);
        c.socket->abort();
        delete c.socket;
    }
}

bool NetworkServer::Listen(const QString& host, quint16 port, std::string* error) {
    const QHostAddress address = host.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(host);
    if (!server_.listen(address, port)) {
        if (error) *error = server_.errorString().toStdString();
        return false;
    }
    return true;
}

void NetworkServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        const ConnId id = nextConn_++;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        Connection c;
        c.socket = socket;
        c.windowStart = Now();
        connections_[id] = std::move(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { Read(id); });
        // Queued, so that a close asked for by the core never re-enters it.
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { Gone(id); }, Qt::QueuedConnection);
        const std::string address = socket->peerAddress().toString().toStdString();
        log_.Debug("connection ", id, " from ", address);
        if (core_) core_->OnConnect(id, Now(), address);
    }
}

void NetworkServer::AcceptFailed(QAbstractSocket::SocketError error) {
    // Out of descriptors (or another accept failure): the listener has stopped; it starts
    // again after a pause instead of failing the same way at full speed.
    log_.Limited(LogLevel::Warn, "accept-failed", "cannot accept connections (",
                 error == QAbstractSocket::SocketResourceError ? "out of file descriptors" : "accept failed",
                 "); pausing for ", kAcceptPauseMs, " ms");
    server_.pauseAccepting();
    QTimer::singleShot(kAcceptPauseMs, this, [this] { server_.resumeAccepting(); });
}

void NetworkServer::VerdictsReady() {
    if (verdictsPosted_.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] {
        verdictsPosted_ = false;
        if (core_) core_->CompleteLogins(Now());
    }, Qt::QueuedConnection);
}

void NetworkServer::Read(ConnId conn) {
    auto it = connections_.find(conn);
    if (it == connections_.end()) return;
    QTcpSocket* socket = it->second.socket;
    protocol::Packet packet;
    while (socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(readBuffer_, sizeof readBuffer_);
        if (n <= 0) break;
        it = connections_.find(conn);
        if (it == connections_.end() || it->second.closing) return;
        it->second.frames.Append(readBuffer_, static_cast<std::size_t>(n));
        while (it->second.frames.Next(packet)) {
            const Ms now = Now();
            if (now - it->second.windowStart >= 1000) {
                it->second.windowStart = now;
                it->second.packetsInWindow = 0;
            }
            if (++it->second.packetsInWindow > kMaxPacketsPerSecond) {
                log_.Limited(LogLevel::Warn, "flood", "connection ", conn, " floods the server; closed");
                Close(conn);
                return;
            }
            if (core_) core_->OnPacket(conn, packet, now);
            it = connections_.find(conn);
            if (it == connections_.end() || it->second.closing) return;
        }
    }
}

void NetworkServer::Send(ConnId conn, const protocol::Packet& packet) {
    auto it = connections_.find(conn);
    if (it == connections_.end() || it->second.closing) return;
    QTcpSocket* socket = it->second.socket;
    if (socket->bytesToWrite() > kMaxUnsentBytes) {
        log_.Limited(LogLevel::Warn, "not-reading", "connection ", conn, " does not read; closed");
        it->second.closing = true;
        socket->abort();
        return;
    }
    socket->write(reinterpret_cast<const char*>(packet.data()), static_cast<qint64>(packet.size()));
}

void NetworkServer::Close(ConnId conn) {
    auto it = connections_.find(conn);
    if (it == connections_.end() || it->second.closing) return;
    it->second.closing = true;
    it->second.socket->disconnectFromHost();  // sends what is queued first
}

void NetworkServer::Gone(ConnId conn) {
    auto it = connections_.find(conn);
    if (it == connections_.end()) return;
    QTcpSocket* socket = it->second.socket;
    connections_.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
    if (core_) core_->OnDisconnect(conn, Now());
}

}  // namespace zindle::server

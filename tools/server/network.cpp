#include "server/network.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace zindle::server {

namespace {
constexpr int kTickMs = 100;
constexpr int kMaxPacketsPerSecond = 100;          // the client sends at most 20
constexpr qint64 kMaxUnsentBytes = 1 << 20;        // a reader that stopped reading
constexpr qint64 kReadChunk = 64 * 1024;
}  // namespace

void FrameBuffer::Append(const char* data, std::size_t n) {
    if (start_ > 0 && start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    }
    bytes_.append(data, n);
}

std::optional<protocol::Packet> FrameBuffer::Next() {
    if (Pending() < protocol::kPacketSize) return std::nullopt;
    protocol::Packet p;
    for (std::size_t i = 0; i < protocol::kPacketSize; ++i) p[i] = static_cast<std::uint8_t>(bytes_[start_ + i]);
    start_ += protocol::kPacketSize;
    if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    } else if (start_ > 64 * 1024) {
        bytes_.erase(0, start_);
        start_ = 0;
    }
    return p;
}

NetworkServer::NetworkServer(Logger& log, QObject* parent) : QObject(parent), log_(log) {
    clock_.start();
    connect(&server_, &QTcpServer::newConnection, this, &NetworkServer::Accept);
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
        log_.Debug("connection " + std::to_string(id) + " from " + socket->peerAddress().toString().toStdString());
        if (core_) core_->OnConnect(id, Now());
    }
}

void NetworkServer::Read(ConnId conn) {
    auto it = connections_.find(conn);
    if (it == connections_.end()) return;
    QTcpSocket* socket = it->second.socket;
    while (socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kReadChunk);
        if (chunk.isEmpty()) break;
        it = connections_.find(conn);
        if (it == connections_.end() || it->second.closing) return;
        it->second.frames.Append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
        while (auto packet = it->second.frames.Next()) {
            const Ms now = Now();
            if (now - it->second.windowStart >= 1000) {
                it->second.windowStart = now;
                it->second.packetsInWindow = 0;
            }
            if (++it->second.packetsInWindow > kMaxPacketsPerSecond) {
                log_.Warn("connection " + std::to_string(conn) + " floods the server; closed");
                Close(conn);
                return;
            }
            if (core_) core_->OnPacket(conn, *packet, now);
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
        log_.Warn("connection " + std::to_string(conn) + " does not read; closed");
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

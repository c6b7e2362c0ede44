/*
 * Serves the lobby channel on a local socket. Listen claims the socket path, and Accept registers
 * each incoming connection in peers_ with an empty byte buffer. Receive decodes every complete
 * 4-byte little-endian number from that buffer and emits it, while Drop reads what is left,
 * forgets the connection and schedules its deletion. Send writes one number to every connected
 * peer, and AcceptWaiting lets a caller take waiting connections at once instead of on the next
 * event loop turn. From Accept until Drop or the destructor, the server alone owns each peer
 * socket.
 */
#include "lobby/lobby_channel_server.h"

#include <QLocalSocket>

#include "platform/qt/lobby_channel_path.h"

namespace zindle::lobby {

namespace {
// Every message on the wire is exactly this many bytes: an unsigned 32-bit number, low byte first.
constexpr qsizetype kMessageSize = 4;
constexpr int kProbeWaitMs = 500;

// True when a lobby is answering on `path` right now.
bool SomeoneListens(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    // The connection may already be up when connectToServer returns; otherwise it waits up to
    // kProbeWaitMs, and a path nobody answers within that time counts as a leftover socket file.
    const bool live = probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(kProbeWaitMs);
    // abort drops the probe at once, so a running lobby sees only a brief connection.
    probe.abort();
    return live;
}
}  // namespace

LobbyChannelServer::LobbyChannelServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, &LobbyChannelServer::Accept);
}

LobbyChannelServer::~LobbyChannelServer() {
    // Signals are cut before each abort so that disconnected cannot reach Drop while peers_ is
    // being iterated; the sockets were unparented in Accept, so this delete is their only cleanup
    // here.
    for (auto& [peer, partial] : peers_) {
        disconnect(peer, nullptr, this, nullptr);
        peer->abort();
        delete peer;
    }
    peers_.clear();
    server_.close();
}

bool LobbyChannelServer::Listen(const std::string& titleUtf8, QString* error) {
    std::string dir;
    if (!platform::qt::EnsurePrivateRuntimeDir(&dir)) {
        *error = QString::fromStdString(dir) + " is not a private folder of this user";
        return false;
    }
    path_ = QString::fromStdString(platform::qt::LobbySocketPath(titleUtf8));
    if (server_.listen(path_)) return true;
    // Address in use means a socket file exists; it is removed and listened on again only when the
    // probe finds nobody answering on it.
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        if (SomeoneListens(path_)) {
            *error = "another lobby with this title is already listening on " + path_;
            return false;
        }
        QLocalServer::removeServer(path_);
        if (server_.listen(path_)) return true;
    }
    *error = "cannot listen on " + path_ + ": " + server_.errorString();
    return false;
}

int LobbyChannelServer::Send(std::uint32_t message) {
    // Low byte first: 0x01020304 becomes the bytes 04 03 02 01, the order Receive decodes.
    const char bytes[kMessageSize] = {
        static_cast<char>(message & 0xFFu),
        static_cast<char>((message >> 8) & 0xFFu),
        static_cast<char>((message >> 16) & 0xFFu),
        static_cast<char>((message >> 24) & 0xFFu),
    };
    int reached = 0;
    for (auto& [peer, partial] : peers_) {
        // A peer counts as reached only if it is connected and all 4 bytes were queued; a short
        // write is not retried.
        if (peer->state() == QLocalSocket::ConnectedState && peer->write(bytes, kMessageSize) == kMessageSize) {
            peer->flush();
            ++reached;
        }
    }
    return reached;
}

void LobbyChannelServer::AcceptWaiting() {
    if (!server_.isListening()) return;
    // A zero wait only polls; each connection found is handed to Accept by newConnection.
    for (int i = 0; i < 64; ++i) {
        bool timedOut = false;
        server_.waitForNewConnection(0, &timedOut);
        if (timedOut) break;
    }
    // Drains whatever is still pending; with the queue empty it does nothing.
    Accept();
}

void LobbyChannelServer::Accept() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        // The socket stays ours; the server would otherwise delete it when it closes.
        peer->setParent(nullptr);
        // operator[] inserts the peer with an empty buffer.
        peers_[peer];
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { Receive(peer); });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] { Drop(peer); });
        emit connected();
        // A client may have posted and hung up before the connection was taken.
        if (peer->bytesAvailable() > 0) Receive(peer);
        // A peer found unconnected is dropped at once; Drop then cuts its signals, so a later
        // disconnected does nothing.
        if (peer->state() == QLocalSocket::UnconnectedState) Drop(peer);
    }
}

void LobbyChannelServer::Receive(QLocalSocket* peer) {
    const auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    QByteArray& buffer = it->second;
    buffer.append(peer->readAll());
    qsizetype used = 0;
    std::vector<std::uint32_t> messages;
    // Takes only whole 4-byte groups: with 10 bytes buffered, two messages are decoded, used
    // becomes 8 and the last 2 bytes wait for the next read.
    while (buffer.size() - used >= kMessageSize) {
        const auto* b = reinterpret_cast<const unsigned char*>(buffer.constData() + used);
        messages.push_back(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
        used += kMessageSize;
    }
    buffer.remove(0, used);
    // Handlers may run event loops of their own; `buffer` is not touched past this point.
    for (const std::uint32_t m : messages) emit messageReceived(m);
}

void LobbyChannelServer::Drop(QLocalSocket* peer) {
    const auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    Receive(peer);  // whatever arrived before the hang-up still counts
    // The peer is erased before disconnected is emitted, so a handler that checks Connections
    // already sees it gone; deleteLater because this may run inside the peer's own signal.
    peers_.erase(peer);
    disconnect(peer, nullptr, this, nullptr);
    peer->deleteLater();
    emit disconnected();
}

}  // namespace zindle::lobby

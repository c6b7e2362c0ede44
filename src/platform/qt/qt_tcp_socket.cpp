#include "platform/qt/qt_tcp_socket.h"

#include <QByteArray>
#include <QString>

namespace zindle::platform::qt {

QtTcpSocket::QtTcpSocket() {
    QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { OnConnected(); });
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { Deliver(); });
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_,
                     [this](QAbstractSocket::SocketError e) { OnError(e); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] { OnDisconnected(); });
}

QtTcpSocket::~QtTcpSocket() {
    // The socket aborts itself when destroyed; nothing of that may reach the callbacks.
    QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
    socket_.abort();
}

void QtTcpSocket::SetRemote(const std::string& host, int port) {
    host_ = host;
    port_ = port;
}

void QtTcpSocket::Connect() {
    ++generation_;
    closedByUs_ = false;
    established_ = false;
    lossPending_ = false;
    failed_ = false;
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
    if (host_.empty() || port_ <= 0 || port_ > 65535) {
        failed_ = true;
        return;
    }
    socket_.connectToHost(QString::fromStdString(host_), static_cast<quint16>(port_));
}

void QtTcpSocket::Close() {
    ++generation_;
    closedByUs_ = true;
    established_ = false;
    lossPending_ = false;
    failed_ = false;
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        // Bytes already handed to Send still go out before the connection ends.
        socket_.disconnectFromHost();
    } else if (socket_.state() != QAbstractSocket::UnconnectedState) {
        socket_.abort();
    }
}

int QtTcpSocket::State() const {
    switch (socket_.state()) {
        case QAbstractSocket::UnconnectedState: return failed_ ? kError : kClosed;
        case QAbstractSocket::HostLookupState: return kResolving;
        case QAbstractSocket::ConnectingState: return kConnecting;
        case QAbstractSocket::ConnectedState: return kConnected;
        case QAbstractSocket::ClosingState: return kClosing;
        case QAbstractSocket::BoundState:
        case QAbstractSocket::ListeningState: break;
    }
    return failed_ ? kError : kClosed;
}

bool QtTcpSocket::Send(std::span<const std::uint8_t> bytes) {
    if (socket_.state() != QAbstractSocket::ConnectedState) return false;
    if (bytes.empty()) return true;
    const auto size = static_cast<qint64>(bytes.size());
    const qint64 written = socket_.write(reinterpret_cast<const char*>(bytes.data()), size);
    if (written != size) return false;
    socket_.flush();
    return true;
}

void QtTcpSocket::OnConnected() { established_ = true; }

void QtTcpSocket::OnError(QAbstractSocket::SocketError error) {
    // What goes wrong while our own Close winds the connection down is no failure of the
    // next one; and the peer closing its end is the ordinary end of a connection.
    if (closedByUs_) return;
    if (error != QAbstractSocket::RemoteHostClosedError) failed_ = true;
    if (established_) ConnectionLost();
}

void QtTcpSocket::OnDisconnected() {
    if (established_) ConnectionLost();
}

void QtTcpSocket::ConnectionLost() {
    established_ = false;
    lossPending_ = true;
    lossGeneration_ = generation_;
    Deliver();
}

void QtTcpSocket::Deliver() {
    if (delivering_) return;
    delivering_ = true;
    const std::uint64_t generation = generation_;
    // onData may run a nested event loop; bytes that arrive meanwhile raise no new
    // readyRead, so keep reading until the socket is drained. Bytes left over when the
    // caller closed or reconnected from onData belong to a connection it gave up.
    while (generation == generation_ && socket_.bytesAvailable() > 0) {
        const QByteArray chunk = socket_.readAll();
        if (chunk.isEmpty()) break;
        if (onData) {
            onData(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                                                 static_cast<std::size_t>(chunk.size())));
        }
    }
    delivering_ = false;
    if (lossPending_) {
        lossPending_ = false;
        if (lossGeneration_ == generation_ && onClose) onClose();
    }
}

}  // namespace zindle::platform::qt

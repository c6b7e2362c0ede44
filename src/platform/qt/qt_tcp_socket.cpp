#include "platform/qt/qt_tcp_socket.h"

#include <QString>

#include <algorithm>

namespace zindle::platform::qt {

QtTcpSocket::QtTcpSocket() {
    socket_.setReadBufferSize(kReadBufferBytes);
    QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { OnConnected(); });
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
        readablePending_ = true;
        Notify();
    });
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
    readablePending_ = false;
    failed_ = false;
    leftover_.clear();
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
    if (socket_.bytesAvailable() > 0) socket_.readAll();  // an ended connection's rest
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
    readablePending_ = false;
    failed_ = false;
    leftover_.clear();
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

std::size_t QtTcpSocket::Available() const {
    // What comes after our own Close belongs to a connection we gave up.
    if (closedByUs_) return 0;
    return static_cast<std::size_t>(leftover_.size() + std::max<qint64>(0, socket_.bytesAvailable()));
}

std::size_t QtTcpSocket::Read(std::span<std::uint8_t> into) {
    if (closedByUs_ || into.empty()) return 0;
    auto* out = reinterpret_cast<char*>(into.data());
    const auto wanted = static_cast<qint64>(into.size());
    qint64 done = std::min<qint64>(wanted, leftover_.size());
    std::copy_n(leftover_.constData(), done, out);
    leftover_.remove(0, done);
    if (done < wanted && socket_.bytesAvailable() > 0) {
        // Reading makes room in Qt's buffer, and Qt goes on reading from the kernel.
        const qint64 n = socket_.read(out + done, wanted - done);
        if (n > 0) done += n;
    }
    leftAfterRead_ = Available();
    return static_cast<std::size_t>(done);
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
    // Keep what the peer sent before the end: the game may not have had room for it yet.
    if (socket_.bytesAvailable() > 0) {
        leftover_ += socket_.readAll();
        readablePending_ = true;
    }
    lossPending_ = true;
    lossGeneration_ = generation_;
    Notify();
}

void QtTcpSocket::Notify() {
    if (notifying_) return;
    notifying_ = true;
    const std::uint64_t generation = generation_;
    // onReadable may run a nested event loop; bytes that arrive meanwhile are reported when
    // it returns. A connection the caller closed or replaced meanwhile has nothing to say.
    while (readablePending_ && generation == generation_) {
        readablePending_ = false;
        if (!onReadable || Available() == 0) break;
        leftAfterRead_ = Available();
        onReadable();
        if (generation == generation_ && Available() > leftAfterRead_) readablePending_ = true;
    }
    notifying_ = false;
    if (lossPending_) {
        lossPending_ = false;
        if (lossGeneration_ == generation_ && onClose) onClose();
    }
}

}  // namespace zindle::platform::qt

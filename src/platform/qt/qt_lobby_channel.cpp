#include "platform/qt/qt_lobby_channel.h"

#include "platform/qt/lobby_channel_path.h"

#include <QString>

namespace zindle::platform::qt {

namespace {
// The lobby is a local socket: it either accepts at once or is not there.
constexpr int kConnectWaitMs = 500;
constexpr qsizetype kMessageSize = 4;
}  // namespace

QtLobbyChannel::QtLobbyChannel() {
    QObject::connect(&socket_, &QLocalSocket::readyRead, &socket_, [this] { Receive(); });
    QObject::connect(&socket_, &QLocalSocket::disconnected, &socket_, [this] {
        // Whatever the lobby sent before closing still counts.
        Receive();
        partial_.clear();
        if (!dropping_ && onClosed) onClosed();
    });
}

QtLobbyChannel::~QtLobbyChannel() {
    QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
    socket_.abort();
}

void QtLobbyChannel::Drop() {
    dropping_ = true;
    if (socket_.state() != QLocalSocket::UnconnectedState) socket_.abort();
    dropping_ = false;
    partial_.clear();
}

bool QtLobbyChannel::Find(const std::string& title) {
    if (title != title_) {
        Drop();
        title_ = title;
    }
    if (socket_.state() == QLocalSocket::ConnectedState) return true;
    Drop();

    // A folder that others can reach (or that someone else owns) could hold a socket
    // planted by anyone: treat that as no lobby at all.
    if (!EnsurePrivateRuntimeDir(nullptr)) return false;
    socket_.connectToServer(QString::fromStdString(LobbySocketPath(title)), QIODevice::ReadWrite);
    if (socket_.state() == QLocalSocket::ConnectingState) socket_.waitForConnected(kConnectWaitMs);
    if (socket_.state() == QLocalSocket::ConnectedState) return true;
    Drop();
    return false;
}

bool QtLobbyChannel::Post(const std::string& title, std::uint32_t message) {
    const char bytes[kMessageSize] = {
        static_cast<char>(message & 0xFFu),
        static_cast<char>((message >> 8) & 0xFFu),
        static_cast<char>((message >> 16) & 0xFFu),
        static_cast<char>((message >> 24) & 0xFFu),
    };
    // A lobby that closed since events were last processed still looks connected; the
    // write then fails at once, and one fresh connection (to a restarted lobby) is tried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Find(title)) return false;
        if (socket_.write(bytes, kMessageSize) == kMessageSize && socket_.flush() &&
            socket_.state() == QLocalSocket::ConnectedState) {
            return true;
        }
        Drop();
    }
    return false;
}

void QtLobbyChannel::Receive() {
    partial_.append(socket_.readAll());
    qsizetype used = 0;
    while (partial_.size() - used >= kMessageSize) {
        const auto* p = reinterpret_cast<const unsigned char*>(partial_.constData() + used);
        inbox_.push_back(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
        used += kMessageSize;
    }
    partial_.remove(0, used);

    // onMessage may open a modal box whose event loop lets more messages in; those join
    // the same inbox and are handed out by the innermost call, so the order holds.
    while (!inbox_.empty()) {
        const std::uint32_t m = inbox_.front();
        inbox_.pop_front();
        if (onMessage) onMessage(m);
    }
}

}  // namespace zindle::platform::qt

#include "platform/qt/qt_lobby_channel.h"

#include "platform/qt/lobby_channel_path.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace zindle::platform::qt {

namespace {
// The lobby is a local socket: it either accepts at once or is not there.
constexpr int kConnectWaitMs = 500;
constexpr auto kMessageSize = static_cast<qint64>(kLobbyMessageSize);
}  // namespace

QtLobbyChannel::QtLobbyChannel() {
    QObject::connect(&socket_, &QLocalSocket::readyRead, &socket_, [this] { Receive(); });
    QObject::connect(&socket_, &QLocalSocket::disconnected, &socket_, [this] {
        // Whatever the lobby sent before closing still counts.
        Receive();
        reader_.DropPartial();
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
    reader_.DropPartial();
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
    const auto encoded = EncodeLobbyMessage(message);
    const auto* bytes = reinterpret_cast<const char*>(encoded.data());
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
    const QByteArray bytes = socket_.readAll();
    reader_.Append(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    // onMessage may open a modal box whose event loop lets more messages in; those join
    // the same queue and are handed out by the innermost call, so the order holds.
    while (const auto m = reader_.Next()) {
        if (onMessage) onMessage(*m);
    }
}

}  // namespace zindle::platform::qt

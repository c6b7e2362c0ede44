#pragma once

#include "platform/lobby_channel.h"
#include "platform/lobby_message_framing.h"

#include <QLocalSocket>

#include <cstdint>
#include <string>

namespace zindle::platform::qt {

// Talks to the lobby over the Unix socket named by LobbySocketPath: both ways the
// messages are 4-byte unsigned little-endian numbers. The lobby closing its end (it ended,
// was killed or crashed) is reported through onClosed.
class QtLobbyChannel final : public LobbyChannel {
public:
    QtLobbyChannel();
    ~QtLobbyChannel() override;
    QtLobbyChannel(const QtLobbyChannel&) = delete;
    QtLobbyChannel& operator=(const QtLobbyChannel&) = delete;

    bool Find(const std::string& title) override;
    bool Post(const std::string& title, std::uint32_t message) override;

private:
    void Drop();
    void Receive();

    QLocalSocket socket_;
    std::string title_;  // the lobby the socket is (or was last) connected to
    bool dropping_ = false;  // our own Drop: no news of the lobby
    LobbyMessageReader reader_;
};

}  // namespace zindle::platform::qt

#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zindle::platform {

// The lobby's window, reached through a local channel: messages are parameterless numbers.
class LobbyChannel {
public:
    // System commands that restore and minimise the lobby's window.
    static constexpr std::uint32_t kRestore = 61728;
    static constexpr std::uint32_t kMinimise = 61472;

    virtual ~LobbyChannel() = default;
    // True when the lobby whose window title is `title` can be reached.
    virtual bool Find(const std::string& title) = 0;
    // Posts a message to that lobby; false when it cannot be reached.
    virtual bool Post(const std::string& title, std::uint32_t message) = 0;

    // Messages the lobby sends to the client.
    std::function<void(std::uint32_t)> onMessage;
    // The lobby that was reached closed its end: it ended or died.
    std::function<void()> onClosed;
};

}  // namespace zindle::platform

#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace zindle::platform {

// The game's one TCP client socket. State numbers follow the classic socket control the
// client was designed around: only 0 (closed) and 7 (connected) carry meaning for callers.
class TcpSocket {
public:
    static constexpr int kClosed = 0;
    static constexpr int kResolving = 4;
    static constexpr int kConnecting = 6;
    static constexpr int kConnected = 7;
    static constexpr int kClosing = 8;
    static constexpr int kError = 9;

    virtual ~TcpSocket() = default;
    virtual void SetRemote(const std::string& host, int port) = 0;
    virtual void Connect() = 0;
    virtual void Close() = 0;
    virtual int State() const = 0;
    // Writes the bytes; false when the socket is not connected.
    virtual bool Send(std::span<const std::uint8_t> bytes) = 0;

    // Bytes that arrived, delivered on the user-interface thread.
    std::function<void(std::span<const std::uint8_t>)> onData;
    // The peer closed the connection or it broke.
    std::function<void()> onClose;
};

}  // namespace zindle::platform

#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace zindle::platform {

// The game's one TCP client socket. State numbers follow the classic socket control the
// client was designed around: only 0 (closed) and 7 (connected) carry meaning for callers.
//
// Received bytes are read on demand: the socket says that bytes have arrived, and the game
// reads as many as it has room for. What it leaves waits in the socket, and while it
// waits the network holds back what follows (TCP's flow control), so a peer that sends
// more than the game can take at once loses nothing.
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
    // Drops whatever an earlier connection left unread.
    virtual void Connect() = 0;
    // Ends the connection and drops what was not read.
    virtual void Close() = 0;
    virtual int State() const = 0;
    // Writes the bytes; false when the socket is not connected.
    virtual bool Send(std::span<const std::uint8_t> bytes) = 0;

    // Received bytes not read yet. When the peer ends the connection, what it sent before
    // stays readable until Close or Connect.
    virtual std::size_t Available() const = 0;
    // Moves up to `into.size()` received bytes, in order, into `into`; returns how many.
    virtual std::size_t Read(std::span<std::uint8_t> into) = 0;

    // Bytes arrived (delivered on the user-interface thread). Not raised again while it
    // runs; bytes arriving meanwhile raise it once more when it returns.
    std::function<void()> onReadable;
    // The peer closed the connection or it broke; raised after onReadable for the bytes
    // that came before the end.
    std::function<void()> onClose;
};

}  // namespace zindle::platform

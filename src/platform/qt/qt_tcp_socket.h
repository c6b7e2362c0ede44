#pragma once

#include "platform/tcp_socket.h"

#include <QTcpSocket>

#include <cstdint>
#include <string>

namespace zindle::platform::qt {

// The game's TCP connection on a QTcpSocket; never blocks.
class QtTcpSocket final : public TcpSocket {
public:
    QtTcpSocket();
    ~QtTcpSocket() override;
    QtTcpSocket(const QtTcpSocket&) = delete;
    QtTcpSocket& operator=(const QtTcpSocket&) = delete;

    void SetRemote(const std::string& host, int port) override;
    void Connect() override;
    void Close() override;
    int State() const override;
    bool Send(std::span<const std::uint8_t> bytes) override;

private:
    void OnConnected();
    void OnError(QAbstractSocket::SocketError error);
    void OnDisconnected();
    void ConnectionLost();
    void Deliver();

    QTcpSocket socket_;
    std::string host_;
    int port_ = 0;
    bool failed_ = false;
    bool closedByUs_ = false;
    // True from connected() until the connection ends or we close it ourselves.
    bool established_ = false;
    // Set while bytes are handed to onData; a loss reported meanwhile waits for the
    // delivery loop, so the caller sees all data before onClose and no nested onData.
    bool delivering_ = false;
    bool lossPending_ = false;
    // Bumped by Connect and Close: a pending loss of an older connection is not reported.
    std::uint64_t generation_ = 0;
    std::uint64_t lossGeneration_ = 0;
};

}  // namespace zindle::platform::qt

#pragma once

#include "platform/tcp_socket.h"

#include <QByteArray>
#include <QTcpSocket>

#include <cstdint>
#include <string>

namespace zindle::platform::qt {

// The game's TCP connection on a QTcpSocket; never blocks. Qt's read buffer is bounded, so
// bytes the game does not read stay in the kernel and TCP holds the peer back.
class QtTcpSocket final : public TcpSocket {
public:
    // What Qt keeps read from the kernel for the game at most.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    QtTcpSocket();
    ~QtTcpSocket() override;
    QtTcpSocket(const QtTcpSocket&) = delete;
    QtTcpSocket& operator=(const QtTcpSocket&) = delete;

    void SetRemote(const std::string& host, int port) override;
    void Connect() override;
    void Close() override;
    int State() const override;
    bool Send(std::span<const std::uint8_t> bytes) override;
    std::size_t Available() const override;
    std::size_t Read(std::span<std::uint8_t> into) override;

private:
    void OnConnected();
    void OnError(QAbstractSocket::SocketError error);
    void OnDisconnected();
    void ConnectionLost();
    void Notify();

    QTcpSocket socket_;
    std::string host_;
    int port_ = 0;
    bool failed_ = false;
    bool closedByUs_ = false;
    // True from connected() until the connection ends or we close it ourselves.
    bool established_ = false;
    // What the peer sent before the connection ended, still unread.
    QByteArray leftover_;
    // Set while onReadable runs; bytes or a loss reported meanwhile wait for it to return,
    // so the caller never nests and sees every byte before onClose.
    bool notifying_ = false;
    bool readablePending_ = false;
    // What the game left unread when it last read: more after onReadable returns means
    // bytes came in during it (Qt does not raise readyRead again inside its own slot).
    std::size_t leftAfterRead_ = 0;
    bool lossPending_ = false;
    // Bumped by Connect and Close: a pending loss of an older connection is not reported.
    std::uint64_t generation_ = 0;
    std::uint64_t lossGeneration_ = 0;
};

}  // namespace zindle::platform::qt

#pragma once
// The sockets: a TCP listener whose connections are cut into 272-byte frames and handed
// to the server core, and the core's way back to them. Everything runs on the thread of
// the Qt event loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "protocol/packet.h"
#include "server/server_core.h"

class QTcpSocket;

namespace zindle::server {

// Bytes of one connection in, whole frames out; a partial frame waits for the rest.
class FrameBuffer {
public:
    void Append(const char* data, std::size_t n);
    std::optional<protocol::Packet> Next();
    bool Next(protocol::Packet& out);
    std::size_t Pending() const { return bytes_.size() - start_; }

private:
    std::string bytes_;
    std::size_t start_ = 0;
};

class NetworkServer : public QObject, public Transport {
public:
    explicit NetworkServer(Logger& log, QObject* parent = nullptr);
    ~NetworkServer() override;

    void SetCore(ServerCore* core) { core_ = core; }
    bool Listen(const QString& host, quint16 port, std::string* error);
    quint16 Port() const { return server_.serverPort(); }
    Ms Now() const { return clock_.elapsed(); }

    void Send(ConnId conn, const protocol::Packet& packet) override;
    void Close(ConnId conn) override;
    // From any thread: login verdicts are waiting; the core takes them on this thread.
    void VerdictsReady();

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        FrameBuffer frames;
        Ms windowStart = 0;
        int packetsInWindow = 0;
        bool closing = false;
    };
    void Accept();
    void AcceptFailed(QAbstractSocket::SocketError error);
    void Read(ConnId conn);
    void Gone(ConnId conn);

    Logger& log_;
    ServerCore* core_ = nullptr;
    QTcpServer server_;
    QElapsedTimer clock_;
    QTimer tick_;
    std::map<ConnId, Connection> connections_;
    ConnId nextConn_ = 1;
    std::atomic<bool> verdictsPosted_{false};
    char readBuffer_[64 * 1024];
};

}  // namespace zindle::server

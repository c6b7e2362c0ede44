#pragma once
// The sockets: a TCP listener whose connections are cut into 272-byte frames and handed
// to the server core, and the core's way back to them. One epoll set holds every socket
// and wakes the Qt event loop through a single notifier, so a wake-up costs the same with
// three connections as with three thousand, and no per-connection object is made.
// Everything runs on the thread of the Qt event loop.

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/packet.h"
#include "server/server_core.h"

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
    quint16 Port() const { return port_; }
    Ms Now() const { return clock_.elapsed(); }
    std::size_t Connections() const { return connections_.size(); }

    void Send(ConnId conn, const protocol::Packet& packet) override;
    void Close(ConnId conn) override;
    // From any thread: login verdicts are waiting; the core takes them on this thread.
    void VerdictsReady();

private:
    struct Connection {
        int fd = -1;
        std::array<std::uint8_t, protocol::kPacketSize> partial{};
        std::size_t partialFill = 0;
        std::string unsent;        // what the kernel did not take yet
        Ms windowStart = 0;
        int packetsInWindow = 0;
        bool closing = false;      // asked to close: closes once unsent is out
        bool finishing = false;    // its end is queued
        bool wantWrite = false;
    };
    void OnEvents();
    void Accept();
    void PauseAccepting();
    void Read(ConnId conn);
    void Write(ConnId conn);
    void Watch(ConnId conn, Connection& c, bool write);
    // Ends a connection later on this thread (never inside a call from the core).
    void Finish(ConnId conn);
    void Gone(ConnId conn);

    Logger& log_;
    ServerCore* core_ = nullptr;
    int epoll_ = -1;
    int listener_ = -1;
    bool accepting_ = false;
    quint16 port_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    QElapsedTimer clock_;
    QTimer tick_;
    std::unordered_map<ConnId, Connection> connections_;
    ConnId nextConn_ = 1;
    std::atomic<bool> verdictsPosted_{false};
    std::vector<char> readBuffer_;
};

}  // namespace zindle::server

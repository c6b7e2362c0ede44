#pragma once
// Peers of the client for end-to-end tests: a lobby on the lobby channel, a game server on
// loopback, and the client process itself in a private runtime folder.

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/packet.h"

namespace zindle::e2e {

// Waits, processing events, until `done` holds; false on timeout.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

// A private runtime folder; XDG_RUNTIME_DIR points at it for this process and the client.
class RuntimeDir {
public:
    RuntimeDir();
    std::string Path() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
};

class FakeLobby {
public:
    explicit FakeLobby(const std::string& title);
    std::vector<std::uint32_t> received;
    bool Saw(std::uint32_t m) const;
    void Send(std::uint32_t m);

private:
    QLocalServer server_;
    std::vector<QLocalSocket*> clients_;
    QByteArray buffer_;
};

class FakeServer {
public:
    FakeServer();  // listens on 127.0.0.1, on a port the launch line can carry (< 32768)
    int port = 0;
    QByteArray received;
    bool Connected() const { return conn_ != nullptr; }
    void Send(const protocol::Packet& p);

private:
    QTcpServer server_;
    QTcpSocket* conn_ = nullptr;
};

class ClientProcess {
public:
    ClientProcess(const std::string& line, const std::string& stateDump = "");
    ~ClientProcess();
    bool WaitExit(int timeoutMs = 10000);
    QProcess& Proc() { return proc_; }
    std::string Stderr();
    std::string Dump() const;

private:
    QProcess proc_;
    std::string dumpPath_;
    QByteArray err_;
};

}  // namespace zindle::e2e

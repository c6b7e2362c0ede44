#pragma once
// The real client at a table of its own on this machine: a lobby on the lobby channel, and
// a game server that accepts the login and seats the client with two other players at
// once, then says nothing more. The client runs offscreen unless a display is given.

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

#include "../../tests/e2e/peers.h"

namespace zindle::bench {

class SeatedClient {
public:
    SeatedClient();
    ~SeatedClient();

    // Starts the client; the paint mark goes to `paintMark` when it is not empty.
    void Launch(const std::string& paintMark = {});
    // Waits until the login was answered and the seats sent.
    bool WaitSeated(int timeoutMs = 20000);
    qint64 Pid() const;
    bool Running() const;
    std::string Stderr();

private:
    void OnConnection();

    e2e::RuntimeDir runtime_;
    std::unique_ptr<e2e::FakeLobby> lobby_;
    QTcpServer server_;
    QTcpSocket* conn_ = nullptr;
    QByteArray received_;
    bool seated_ = false;
    int port_ = 0;
    std::unique_ptr<e2e::ClientProcess> client_;
};

// A benchmark's own program beside it (the references it measures against).
QString Sibling(const char* name);

// Waits for a paint mark file and returns its time, 0 on timeout.
std::uint64_t WaitPaintMark(const QString& path, int timeoutMs = 20000);

}  // namespace zindle::bench

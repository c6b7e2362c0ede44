#pragma once
// The real client at a table of its own on this machine: a lobby on the lobby channel, and
// a game server that accepts the login and seats the client with two other players at
// once, then says nothing more. The client runs offscreen, from a copy of its install: with
// the shared sound folder beside it (the start-up music plays when there is an audio
// server), and with or without the web panels' engine module. With the module the
// benchmark also serves the panels' pages, and both panels show them.

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "../../tests/e2e/peers.h"

namespace zindle::server {
class HttpResponder;
class Logger;
}  // namespace zindle::server

namespace zindle::bench {

struct SeatOptions {
    bool sound = true;       // the shared sound folder beside the install
    bool webModule = false;  // the engine module beside the install, and pages to show
};

class SeatedClient {
public:
    explicit SeatedClient(SeatOptions options = {});
    ~SeatedClient();

    // Starts the client; the paint mark goes to `paintMark` when it is not empty.
    void Launch(const std::string& paintMark = {});
    // Waits until the login was answered and the seats sent.
    bool WaitSeated(int timeoutMs = 20000);
    // With the web module: waits until both panels show their pages; false when a page
    // failed or never came. Only once: the client's state dump stops afterwards.
    bool WaitPanelsShown(int timeoutMs = 60000);
    qint64 Pid() const;
    bool Running() const;
    std::string Stderr();

private:
    void OnConnection();

    SeatOptions options_;
    e2e::RuntimeDir runtime_;
    std::unique_ptr<e2e::FakeLobby> lobby_;
    QTcpServer server_;
    QTcpSocket* conn_ = nullptr;
    QByteArray received_;
    bool seated_ = false;
    int port_ = 0;
    std::ostringstream pagesLog_;
    std::unique_ptr<server::Logger> log_;
    std::unique_ptr<server::HttpResponder> pages_;
    std::string site_;
    std::string stateDump_;  // with the web module: how the panels' pages ended
    std::unique_ptr<e2e::ClientProcess> client_;
};

// Whether this build has the web panels' engine module beside the client.
bool WebModuleBuilt();

// A benchmark's own program beside it (the references it measures against).
QString Sibling(const char* name);

// Waits for a paint mark file and returns its time, 0 on timeout.
std::uint64_t WaitPaintMark(const QString& path, int timeoutMs = 20000);

}  // namespace zindle::bench

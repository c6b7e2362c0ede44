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
#include <utility>
#include <vector>

#include "protocol/packet.h"
#include "protocol/server_messages.h"

namespace zindle::e2e {

// A loopback port the launch line can carry (below 32768) that nobody listens on now.
int FreePort();

// alice's launch line straight to 127.0.0.1:port (no proxy), lobby "Lobby T", table "My Table".
std::string AliceLine(int port);
// A player of a stand-in server's introductions: login name and nick `name`, 1000 coins.
protocol::PlayerInfoFields StandInPlayer(const char* name, std::uint8_t seatBit);

// The reference server on 127.0.0.1:port with open registration, bots after a second,
// cheap credentials and its accounts in `dir`; `extra` adds options (bots, seed, ...).
class ServerProcess {
public:
    ServerProcess(int port, const std::string& dir, const QStringList& extra = {});
    ~ServerProcess();
    std::string Log();  // what it wrote so far, the latest 4,000 bytes
    void Kill();        // SIGKILL, as a crash would: nothing is flushed or closed in order
    // An operator's command on its standard input ("tables"); what it answers ends up in Log().
    void Command(const std::string& line);

private:
    QProcess proc_;
    QByteArray log_;
};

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
    QByteArray received;      // from every connection, in order
    QByteArray lastReceived;  // from the latest connection only
    int connections = 0;      // connections taken from the client
    bool Connected() const { return conn_ != nullptr; }
    void Send(const protocol::Packet& p);
    // All of them in one write, as a burst.
    void SendAll(const std::vector<protocol::Packet>& packets);
    // The latest connection breaks at once, as a network would break it.
    void Drop();
    // New connections are slow to stand: the listen queue is kept full, so the network
    // leaves a client's attempt unanswered (it retries after 1, 3, 7 s) until Release.
    void Hold();
    void Release();

private:
    void Take(QTcpSocket* conn);
    QTcpServer server_;
    QTcpSocket* conn_ = nullptr;
    std::unique_ptr<QTcpSocket> filler_;  // what keeps the queue full while holding
    quint16 fillerPort_ = 0;
};

// An X server of its own (Xvfb) for a client that must take real mouse input; xdotool
// moves the mouse and clicks on it.
class XDisplay {
public:
    XDisplay(int width, int height);
    ~XDisplay();
    bool Ready() const { return ready_; }
    const std::string& Name() const { return name_; }  // ":N"
    // A left click at a point of the screen; false when xdotool failed.
    bool Click(double x, double y) const;
    // The mouse to a point of the screen, no button.
    bool MoveTo(double x, double y) const;
    bool DoubleClick(double x, double y) const;
    // Real key events: the text typed, or a key pressed and released by its X name ("F1", "Return").
    bool Type(const std::string& text) const;
    bool Key(const std::string& keysym) const;

private:
    bool Run(const QStringList& args) const;
    QProcess xvfb_;
    std::string name_;
    bool ready_ = false;
};

// True when Xvfb and xdotool are installed (scripts/test.sh installs them).
bool HaveXTools();

struct ClientOptions {
    std::string binary;   // empty: the staged client
    std::string display;  // empty: offscreen
    std::string runtimeDir;  // empty: this process's XDG_RUNTIME_DIR
    std::vector<std::pair<std::string, std::string>> environment;  // set for the client (PATH, ...)
};

// A copy of the staged client in `folder`/zindle (the folder is made when missing), with
// the quick phrases (chat.ini) and the sound module it reads beside itself, so that the files it keeps there
// (the results history) stay out of the build tree. Returns the copy's path.
std::string CopyClientInto(const std::string& folder);

class ClientProcess {
public:
    ClientProcess(const std::string& line, const std::string& stateDump = "", const ClientOptions& options = {});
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

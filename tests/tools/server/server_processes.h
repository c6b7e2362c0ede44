#pragma once
// The server binary as a separate process, and players on plain sockets that pass
// whenever their turn comes, for the tests that run whole servers (two on one database, a
// database that goes away).

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "protocol/packet.h"

namespace zindle::server::testing {

int FreeLoopbackPort();
// Runs the event loop until done() or ms have passed; done() at the end.
bool WaitUntil(const std::function<bool()>& done, int ms);

class Server {
public:
    // Open registration, 1,000 hash rounds, quick bots; `extra` adds or overrides options.
    Server(const std::string& db, const QString& instance, const QStringList& extra = {});
    ~Server();
    bool Listening();
    std::string Log() { return log_.right(3000).toStdString(); }
    const QByteArray& FullLog() const { return log_; }
    bool Logged(const char* text) { return log_.contains(text); }
    int port = 0;

private:
    QTemporaryDir journal_;
    QProcess proc_;
    QByteArray log_;
};

class Player {
public:
    Player(int port, const std::string& name);
    // Logs in; true once the server introduced the player to its table.
    bool LogIn();
    // The login reply's outcome (1: accepted), waiting up to ms for it.
    std::optional<int> LoginOutcome(int ms);
    void Ready();
    void Leave();

    std::optional<double> ownCoins;         // from the first PlayerInfo about itself
    std::optional<std::int64_t> handFinal;  // its final score of the first hand over
    // Every hand over it was shown: how many, and the sum of its own finals.
    int handsOver = 0;
    std::int64_t finals = 0;
    bool readyAfterEachHand = false;        // declare ready again after each hand over
    bool callTiles = false;                 // name a tile at its turn instead of passing
    int replyDelayMs = 0;                   // waits this long before answering its turn
    std::optional<int> loginOutcome;
    std::optional<std::string> forcedLeave;  // the text of a forced leave, if one came

private:
    void Read();
    void On(const protocol::Packet& p);
    void Write(const protocol::Packet& p);
    std::string name_;
    QTcpSocket socket_;
    QByteArray buffer_;
    std::uint8_t seat_ = 0;
    unsigned pick_ = 7;
};

}  // namespace zindle::server::testing

#pragma once
// A server core with a temporary account file and a transport that records what it is
// asked to send, driven on a clock the test moves.

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/packet.h"
#include "server/account_store.h"
#include "server/logger.h"
#include "server/server_core.h"
#include "server/store_service.h"

namespace zindle::server::testing {

class RecordingTransport : public Transport {
public:
    void Send(ConnId conn, const protocol::Packet& p) override { sent[conn].push_back(p); }
    void Close(ConnId conn) override { closed.insert(conn); }
    std::map<ConnId, std::vector<protocol::Packet>> sent;
    std::set<ConnId> closed;
};

class Harness {
public:
    explicit Harness(ServerConfig config = DefaultConfig(), QString dbPath = {});
    static ServerConfig DefaultConfig();

    ConnId Connect(const std::string& address = "192.0.2.1");
    // Hands the packet to the core and waits for the logins it started to be answered.
    void Send(ConnId conn, const protocol::Packet& p);
    // Waits for the backend's verdicts and writes and lets the core answer them.
    void Settle();
    void Drop(ConnId conn);                 // the client's side went away
    void Advance(Ms ms);                    // ticks every 100 ms
    // Packets sent to conn with this command since the last Take for it (and clears them).
    std::vector<protocol::Packet> Take(ConnId conn, std::uint8_t command);
    void Clear(ConnId conn) { net.sent[conn].clear(); }

    // Login and return the connection; expects nothing about the answer.
    ConnId Login(const std::string& name, const std::string& credential);
    protocol::Packet LoginPacket(const std::string& name, const std::string& credential) const;
    void Ready(ConnId conn);

    QString DbPath() const { return dbPath_; }

    std::unique_ptr<QTemporaryDir> dir;
    QString dbPath_;
    RecordingTransport net;
    std::ostringstream logText;
    Logger log{LogLevel::Debug, &logText};
    std::unique_ptr<StoreService> backend;
    AccountStore* store = nullptr;  // the backend's connection on this thread
    std::unique_ptr<ServerCore> core;
    Ms now = 0;
    ConnId nextConn = 1;
};

// The seat (0..2) of a packet's seat byte.
int SeatOf(std::uint8_t seatByte);

}  // namespace zindle::server::testing

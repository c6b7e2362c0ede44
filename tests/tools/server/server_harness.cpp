/*
 * Drives a server core in-process for tests: the constructor opens a store backend on a temporary
 * or given SQLite file and builds the core over it, the recording transport and the logger. Tests
 * call Connect or Login, then Send packets; each Send settles the backend so login answers are
 * already in the transport when it returns. Take pulls the recorded packets of one command for a
 * connection and keeps the rest. Advance moves the shared clock that every call hands to the core.
 */
#include "server_harness.h"

#include <gtest/gtest.h>

#include "protocol/builders.h"
#include "protocol/command_ids.h"

namespace zindle::server::testing {

ServerConfig Harness::DefaultConfig() {
    ServerConfig c;
    c.openRegistration = true;
    c.maxBotsPerTable = 0;
    c.seed = 12345;
    return c;
}

Harness::Harness(ServerConfig config, QString dbPath) {
    // An empty path makes a temporary directory that lives as long as the harness, so the file is
    // removed with it.
    if (dbPath.isEmpty()) {
        dir = std::make_unique<QTemporaryDir>();
        dbPath = dir->filePath("accounts.db");
    }
    dbPath_ = dbPath;
    backend = std::make_unique<StoreService>(StoreLocation::SqliteFile(dbPath_.toStdString()), 1000,
                                             "test", log);
    std::string error;
    // A failed open is recorded as a test failure, but construction goes on so the test reports it
    // instead of crashing.
    if (!backend->Open(&error)) ADD_FAILURE() << "account file: " << error;
    store = &backend->Store();
    core = std::make_unique<ServerCore>(config, *backend, net, log);
}

ConnId Harness::Connect(const std::string& address) {
    const ConnId c = nextConn++;
    core->OnConnect(c, now, address);
    return c;
}

void Harness::Settle() {
    // The first flush brings in the verdicts the core is waiting on; the second waits for whatever
    // answering them queued.
    backend->Flush();
    core->CompleteLogins(now);
    backend->Flush();
}

void Harness::Send(ConnId conn, const protocol::Packet& p) {
    core->OnPacket(conn, p, now);
    Settle();
}

void Harness::Drop(ConnId conn) { core->OnDisconnect(conn, now); }

void Harness::Advance(Ms ms) {
    const Ms end = now + ms;
    while (now < end) {
        // Each tick is at most 100 ms after the last, and the final one lands exactly on the end:
        // Advance(250) ticks at 100, 200 and 250 past the start; zero or less ticks nothing.
        now = std::min(end, now + 100);
        core->Tick(now);
    }
}

std::vector<protocol::Packet> Harness::Take(ConnId conn, std::uint8_t command) {
    std::vector<protocol::Packet> out, rest;
    // Splits the connection's packets by command; both lists keep the order they were sent in, and
    // the others stay for later Takes.
    for (const auto& p : net.sent[conn]) (protocol::CommandOf(p) == command ? out : rest).push_back(p);
    net.sent[conn] = rest;
    return out;
}

protocol::Packet Harness::LoginPacket(const std::string& name, const std::string& credential) const {
    auto p = protocol::BuildLogin(name, credential);
    // If the name or credential cannot be built into a packet, the failure is recorded and an
    // all-default packet is sent instead.
    EXPECT_TRUE(p.has_value());
    return p.value_or(protocol::Packet{});
}

ConnId Harness::Login(const std::string& name, const std::string& credential) {
    const ConnId c = Connect();
    Send(c, LoginPacket(name, credential));
    return c;
}

void Harness::Ready(ConnId conn) { Send(conn, protocol::BuildReadyOrLeave(0, true)); }

int SeatOf(std::uint8_t seatByte) {
    // Only the low nibble counts and only a single bit in it: 0x14 gives seat 2, and 0x03 or 0x00
    // give -1.
    switch (seatByte & 0x0F) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        default: return -1;
    }
}

}  // namespace zindle::server::testing

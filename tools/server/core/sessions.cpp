// Connections as they come and go, packets to the handler of their command, and the
// core's ways of sending and finding players and tables.

#include "server/server_core.h"

#include "protocol/command_ids.h"
#include "server/core/pace.h"
#include "server/ready_deals.h"

namespace zindle::server {

namespace pr = zindle::protocol;

// Accepts 1 to 16 bytes, each printable ASCII other than space (0x21 to 0x7E). A byte of 0x80 or
// above fails one of the two bounds whether char is signed or not, so "ab c" and any multibyte
// name are refused.
bool ValidLoginName(const std::string& name) {
    if (name.empty() || name.size() > 16) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

ServerCore::ServerCore(ServerConfig config, ServerBackend& backend, Transport& transport, Logger& log)
    : config_(std::move(config)), backend_(backend), transport_(transport), log_(log), rng_(config_.seed),
      uidRng_(std::random_device{}()), throttle_(log), addressLimits_(config_.addressLimits, log) {
    // Thread indices differ between runs so that a rejoin never lands in another run's hand.
    nextThreadIndex_ = static_cast<std::uint32_t>(rng_() % 1000000) * 100 + 1;
    // The deal's tables take some milliseconds to build: now, not in the first hand.
    SharedReadyDeals();
}

// Both bounds are inclusive, and the draw advances the same rng_ used for connection tags and
// other draws.
Ms ServerCore::RandomMs(Ms low, Ms high) {
    std::uniform_int_distribution<Ms> d(low, high);
    return d(rng_);
}

void ServerCore::PickFace(Account& a) {
    // A draw of 1 to 10 gives "m1" to "m10" with sex 1, and 11 to 20 gives "w1" to "w10" with sex
    // 0, so 14 gives "w4".
    const int face = static_cast<int>(RandomMs(1, 20));
    a.face = (face > 10 ? "w" : "m") + std::to_string(face > 10 ? face - 10 : face);
    a.sex = face > 10 ? 0 : 1;
}

void ServerCore::OnConnect(ConnId conn, Ms now, const std::string& address) {
    Session s;
    // SendToConn stamps these two random bytes on every packet sent to this connection. Assigning
    // into sessions_ replaces any earlier session under the same id.
    s.tag = {static_cast<std::uint8_t>(rng_()), static_cast<std::uint8_t>(rng_())};
    s.openedAt = now;
    s.lastHeard = now;
    s.address = address;
    sessions_[conn] = std::move(s);
    log_.Debug("connection ", conn, " opened");
}

void ServerCore::OnDisconnect(ConnId conn, Ms now) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return;
    // The id is read before the session is erased, and the rest works from it alone.
    const std::uint64_t pid = it->second.player;
    if (it->second.ticket != 0) {
        backend_.CancelLogin(it->second.ticket);
        // A login given up may have made its account already: it counts as made.
        ForgetTicket(it->second, true, now);
    }
    sessions_.erase(it);
    log_.Debug("connection ", conn, " closed");
    Player* p = PlayerById(pid);
    if (!p || p->conn != conn) return;
    if (p->watcher) return WatcherDropped(*p, now);
    // The seat stays held for graceMs with no connection, and FreeLapsedSeats frees it once
    // heldUntil passes.
    p->conn.reset();
    p->heldUntil = now + config_.graceMs;
    ++p->account.drops;
    backend_.CountVisit(p->account.id, 0, 1);
    log_.Info("player ", p->account.name, " dropped; seat held");
    if (Table* t = TableOf(*p); t && t->inHand && t->turn == p->seat)
        t->turnDeadline = std::min(t->turnDeadline, now + config_.droppedTurnMs);
    SaveChangedTables();
}

// Unlinks the player but leaves the connection open. With player 0 and closeAt set, OnPacket
// ignores it and SweepConnections closes it once closeAt passes; a delay of 0 means the next
// sweep.
void ServerCore::Detach(ConnId conn, Ms now, Ms closeAfterMs) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return;
    if (Player* p = PlayerById(it->second.player); p && p->conn == conn) p->conn.reset();
    it->second.player = 0;
    it->second.closeAt = now + closeAfterMs;
}

void ServerCore::OnPacket(ConnId conn, const pr::Packet& packet, Ms now) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return;
    Session& s = it->second;
    if (s.closeAt >= 0) return;  // told to go away: nothing it says counts any more
    if (s.ticket != 0) return;   // its login is being checked: nothing else counts meanwhile
    // Refreshed only after the checks above, so a connection that is closing or awaiting its login
    // check does not count as heard, while any other packet, keep-alives included, does.
    s.lastHeard = now;
    const std::uint8_t command = pr::CommandOf(packet);

    // Before login, only Login and RejoinRequest are acted on, and a KeepAlive passes without a
    // log line.
    if (s.player == 0) {
        if (command == pr::cmd::Login) {
            HandleLogin(conn, s, pr::ReadLogin(packet), now);
        } else if (command == pr::cmd::RejoinRequest) {
            HandleRejoin(conn, s, pr::ReadRejoinRequest(packet), now);
        } else if (command != pr::cmd::KeepAlive) {
            log_.Debug("connection ", conn, ": command ", command, " before login ignored");
        }
        return;
    }
    Player* p = PlayerById(s.player);
    if (!p) return;
    if (p->watcher) {
        HandleWatcherPacket(*p, packet, now);
        SaveChangedTables();
        return;
    }
    switch (command) {
        case pr::cmd::KeepAlive: break;
        case pr::cmd::ReadyOrLeave: HandleReady(*p, pr::ReadReady(packet), now); break;
        case pr::cmd::PlayerCall: HandleCall(*p, pr::ReadPlayerCall(packet), now); break;
        case pr::cmd::ChatSend: HandleChat(*p, packet, now); break;
        case pr::cmd::Login:
        case pr::cmd::RejoinRequest:
            log_.Limited(LogLevel::Warn, "second-login", "player ", p->account.name,
                         ": second login on one connection ignored");
            break;
        default:
            log_.Debug("player ", p->account.name, ": unknown command ", command, " ignored");
            break;
    }
    SaveChangedTables();
}

// ---- Sending --------------------------------------------------------------------------

void ServerCore::SendToConn(ConnId conn, const pr::Packet& packet) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return;
    // The packet is copied because the caller's is const and Broadcast sends one packet to many
    // connections, each with its own tag.
    pr::Packet out = packet;
    pr::SetEchoTag(out, it->second.tag);
    transport_.Send(conn, out);
}

void ServerCore::SendTo(const Player& p, const pr::Packet& packet) {
    // A player with no connection, such as one whose seat is held, is skipped.
    if (p.conn) SendToConn(*p.conn, packet);
}

void ServerCore::Broadcast(const Table& t, const pr::Packet& packet) {
    for (std::uint64_t id : t.seats)
        if (Player* p = PlayerById(id)) SendTo(*p, packet);
    SendToWatchers(t, packet);
}

void ServerCore::Changed(Table& t) {
    // The dirty flag keeps each table in changedTables_ at most once until the next save.
    if (t.dirty) return;
    t.dirty = true;
    changedTables_.push_back(t.id);
}

void ServerCore::SaveChangedTables() {
    for (int id : changedTables_) {
        auto it = tables_.find(id);
        // A table that was removed, or already saved, is skipped. dirty is cleared here so that a
        // later Changed queues the table again.
        if (it == tables_.end() || !it->second.dirty) continue;
        it->second.dirty = false;
        backend_.SaveTable(RecordOf(it->second));
    }
    changedTables_.clear();
}

// ---- Looking up -------------------------------------------------------------------------

ServerCore::Player* ServerCore::PlayerById(std::uint64_t id) {
    if (id == 0) return nullptr;
    auto it = players_.find(id);
    return it == players_.end() ? nullptr : &it->second;
}

ServerCore::Player* ServerCore::PlayerAt(const Table& t, int seat) {
    // Seats run from 0 to 2, and any other value, such as -1, yields null instead of indexing
    // seats.
    if (seat < 0 || seat > 2) return nullptr;
    return PlayerById(t.seats[seat]);
}

ServerCore::Table* ServerCore::TableOf(const Player& p) {
    auto it = tables_.find(p.table);
    return it == tables_.end() ? nullptr : &it->second;
}

}  // namespace zindle::server

/*
 * Runs the whole game from one thread. Its owner feeds it connection events, packets, finished
 * login checks and clock ticks, each with the current time in milliseconds, and it answers through
 * the transport and the backend. Sessions are keyed by connection, players (people and bots) by a
 * numeric id, with a name index for people, and each table holds three seat slots of player ids. A
 * login goes out to the backend under a ticket and comes back through CompleteLogins, which seats
 * the player; hands are then dealt, called, timed out and settled from packets and Tick. Each
 * entry point marks the tables it changed with Changed and flushes them with SaveChangedTables,
 * and Resume rebuilds tables from saved records after a restart.
 */
#include "server/server_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "protocol/server_messages.h"
#include "protocol/tile_codes.h"
#include "server/ready_deals.h"

namespace zindle::server {

namespace pr = zindle::protocol;

namespace {
// Passed as closeAfterMs to Detach. Tick closes the connection itself only if the client has not
// done so by then.
constexpr Ms kCloseBackstopMs = 10000;     // a client told to go away closes by itself first
constexpr Ms kHandStartShowMs = 3200;      // the client's opening-draw animation
constexpr Ms kDispatchMs = 400;            // a packet's way through the client's pump
constexpr Ms kTileResultMs = 2000;         // the client's pause after a tile call
constexpr Ms kWinResultMs = 3000;          // and after a win call
constexpr int kMaxTurns = 100;             // a hand never runs longer than this
// A bot's purse. OutOfCoins refills it to this amount whenever it falls below ten stakes.
constexpr std::int64_t kBotCoins = 1000000;
constexpr Ms kSweepEveryMs = 10000;        // forgotten login failures are swept this often

// Seats 0, 1 and 2 become the bits 1, 2 and 4, which is how the protocol names seats.
std::uint8_t SeatBit(int seat) { return static_cast<std::uint8_t>(1u << seat); }

// Bot nicknames are drawn uniformly by index with RandomMs, so they come from the seeded
// generator.
const char* kBotNicks[] = {"清风", "明月", "山居客", "老茶", "竹影", "小桥", "流水", "青松", "白云", "听雨"};
// Bot home areas are drawn the same way as the nicknames.
const char* kBotAreas[] = {"北京", "上海", "杭州", "苏州", "成都", "广州", "西安", "南京"};
}  // namespace

// A name is 1 to 16 bytes, each from 0x21 to 0x7E. A space or control byte fails, and so does any
// byte of 0x80 or above, because it is negative as a signed char. This check runs before any
// penalty lookup or hashing.
bool ValidLoginName(const std::string& name) {
    if (name.empty() || name.size() > 16) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// rng_ comes from the configured seed, so deals and bot behaviour can be repeated. uidRng_ comes
// from the system's random device, so hand uids differ even between runs with the same seed. A
// draw of 123456 would start thread indices at 12345601.
ServerCore::ServerCore(ServerConfig config, ServerBackend& backend, Transport& transport, Logger& log)
    : config_(std::move(config)), backend_(backend), transport_(transport), log_(log), rng_(config_.seed),
      uidRng_(std::random_device{}()) {
    // Thread indices differ between runs so that a rejoin never lands in another run's hand.
    nextThreadIndex_ = static_cast<std::uint32_t>(rng_() % 1000000) * 100 + 1;
    // The deal's tables take some milliseconds to build: now, not in the first hand.
    SharedReadyDeals();
}

// Both bounds are inclusive. It draws from rng_ and is used for any small random integer, such as
// faces, nicknames and percentages, not only for delays.
Ms ServerCore::RandomMs(Ms low, Ms high) {
    std::uniform_int_distribution<Ms> d(low, high);
    return d(rng_);
}

// ---- Sessions -------------------------------------------------------------------------

void ServerCore::OnConnect(ConnId conn, Ms now, const std::string& address) {
    Session s;
    // Two random bytes; SendToConn stamps every packet sent on this connection with them.
    s.tag = {static_cast<std::uint8_t>(rng_()), static_cast<std::uint8_t>(rng_())};
    // Tick measures the login window from openedAt and silence from lastHeard.
    s.openedAt = now;
    s.lastHeard = now;
    s.address = address;
    // A reused connection id replaces whatever session was kept under it.
    sessions_[conn] = std::move(s);
    log_.Debug("connection ", conn, " opened");
}

void ServerCore::OnDisconnect(ConnId conn, Ms now) {
    auto it = sessions_.find(conn);
    // A connection that Tick or a rejoin already closed has no session left, so a second
    // disconnect does nothing.
    if (it == sessions_.end()) return;
    const std::uint64_t pid = it->second.player;
    // Cancelling the pending check and dropping the ticket means CompleteLogins finds no owner for
    // its verdict and skips it.
    if (it->second.ticket != 0) {
        backend_.CancelLogin(it->second.ticket);
        tickets_.erase(it->second.ticket);
    }
    sessions_.erase(it);
    log_.Debug("connection ", conn, " closed");
    Player* p = PlayerById(pid);
    // A player who has since moved to a newer connection keeps its seat untouched when the old
    // connection goes.
    if (!p || p->conn != conn) return;
    p->conn.reset();
    // Tick frees the seat once heldUntil passes. A login or rejoin before then sets it back to -1.
    p->heldUntil = now + config_.graceMs;
    ++p->account.drops;
    backend_.CountVisit(p->account.id, 0, 1);
    log_.Info("player ", p->account.name, " dropped; seat held");
    // The turn may only get shorter. std::min keeps an earlier deadline if one was already closer.
    if (Table* t = TableOf(*p); t && t->inHand && t->turn == p->seat)
        t->turnDeadline = std::min(t->turnDeadline, now + config_.droppedTurnMs);
    SaveChangedTables();
}

// The player loses this connection at once, but the socket stays open until Tick reaches closeAt,
// so the client can still read the last packet. With closeAfterMs 0, it is closed on the next
// Tick. The seat and heldUntil are left untouched.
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
    // Every accepted packet counts as traffic, keep-alives included. Tick's silence check reads
    // lastHeard.
    s.lastHeard = now;
    const std::uint8_t command = pr::CommandOf(packet);

    // Until login, only a login or a rejoin is acted on; a keep-alive is taken silently, and
    // anything else is logged and dropped.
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
    // The session can still name a player that FreeSeat has erased.
    if (!p) return;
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
    // Handlers only mark tables as changed, so one flush here books whatever the packet caused.
    SaveChangedTables();
}

// ---- Failed logins --------------------------------------------------------------------
// A guesser pays with time, not the owner: every failure from an address makes that
// address wait longer before its next attempt is even looked at, and every failure on an
// account does the same for that account, but only towards addresses that have failed
// before, so the owner logging in from a clean address is never held back. An attempt
// that is held back is refused without hashing anything.

namespace {
constexpr int kFreeFailures = 3;                  // failures before any waiting
constexpr Ms kFirstDelayMs = 1000;                // then 1 s, 2 s, 4 s ...
constexpr Ms kMaxDelayMs = 5 * 60 * 1000;         // ... up to five minutes
constexpr Ms kForgetAfterMs = 15 * 60 * 1000;     // a quiet address or account starts afresh
constexpr std::size_t kMaxPenalties = 200000;     // memory bound under a storm of addresses

// Failures up to three cost nothing. After that the delay doubles from 1 s: 4 failures give 1000
// ms, 5 give 2000, 12 give 256000, and 13 would give 512000 but is capped at 300000. The shift
// count is capped at 20 so it stays in range.
Ms DelayAfter(int failures) {
    if (failures <= kFreeFailures) return 0;
    const int doublings = std::min(failures - kFreeFailures - 1, 20);
    return std::min(kFirstDelayMs << doublings, kMaxDelayMs);
}
}  // namespace

// An address with no record is never held back, even when the account is, so the owner on a fresh
// address goes straight through. An address with a record but no current wait, such as one with
// one to three failures, is still held back by the account's wait.
bool ServerCore::HeldBack(const Session& s, const std::string& name, Ms now) {
    auto addr = addressPenalties_.find(s.address);
    const bool addressFailedBefore = addr != addressPenalties_.end();
    if (addressFailedBefore && addr->second.heldUntil > now) {
        ++addr->second.held;
        return true;
    }
    if (!addressFailedBefore) return false;
    auto acct = accountPenalties_.find(name);
    if (acct != accountPenalties_.end() && acct->second.heldUntil > now) {
        ++acct->second.held;
        return true;
    }
    return false;
}

// A single failure counts against both the address and the account name.
void ServerCore::NoteFailure(const Session& s, const std::string& name, Ms now) {
    auto note = [&](std::map<std::string, Penalty>& table, const std::string& key, const char* what) {
        // When the table is full and the key is new, expired entries are swept first. If it is
        // still full, the failure goes unrecorded, so neither table grows past kMaxPenalties.
        if (table.size() >= kMaxPenalties && !table.count(key)) ForgetPenalties(now);
        if (table.size() >= kMaxPenalties && !table.count(key)) return;
        Penalty& p = table[key];
        ++p.failures;
        p.lastFailure = now;
        const Ms delay = DelayAfter(p.failures);
        // A heldUntil of -1 means no wait, which is what the free failures get.
        p.heldUntil = delay > 0 ? now + delay : -1;
        // This is logged once per burst, on the first failure that brings a wait.
        if (p.failures == kFreeFailures + 1)
            log_.Warn(what, " '", Printable(key), "': ", p.failures,
                      " failed logins; further attempts wait longer after each failure");
    };
    note(addressPenalties_, s.address, "address");
    note(accountPenalties_, name, "account");
}

// An entry is dropped only when its last failure is more than fifteen minutes old and its wait has
// run out. Tick calls this every kSweepEveryMs, and NoteFailure calls it when a table is full.
void ServerCore::ForgetPenalties(Ms now) {
    auto sweep = [&](std::map<std::string, Penalty>& table, const char* what) {
        for (auto it = table.begin(); it != table.end();) {
            const Penalty& p = it->second;
            if (now - p.lastFailure > kForgetAfterMs && p.heldUntil <= now) {
                if (p.failures > kFreeFailures)
                    log_.Info(what, " '", Printable(it->first), "': burst of ", p.failures, " failed logins over, ",
                              p.held, " attempts held back");
                it = table.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(addressPenalties_, "address");
    sweep(accountPenalties_, "account");
}

// ---- Logins ---------------------------------------------------------------------------

void ServerCore::Refuse(ConnId conn, const std::string& name, std::uint8_t outcome, const char* why, Ms now) {
    // Limited groups these lines under one key, so a storm of refusals is logged at a bounded
    // rate.
    log_.Limited(LogLevel::Info, "login-refused", "login refused for '", Printable(name), "': ", why);
    // The reply goes out before Detach, while the session is still bound to send it.
    SendToConn(conn, pr::BuildLoginReply(outcome, 0, ""));
    Detach(conn, now, kCloseBackstopMs);
}

void ServerCore::HandleLogin(ConnId conn, Session& s, const pr::LoginRequest& req, Ms now) {
    // The name is checked before HeldBack, so malformed names never reach the penalty tables.
    if (!ValidLoginName(req.name)) return Refuse(conn, req.name, pr::login_reply::kIdentityFailed, "malformed name", now);
    if (HeldBack(s, req.name, now))
        return Refuse(conn, req.name, pr::login_reply::kIdentityFailed, "held back after failed logins", now);
    LoginJob job;
    job.ticket = nextTicket_++;
    job.name = req.name;
    job.credential = req.credential;
    // The backend receives a ready-made account only with open registration and a non-empty
    // credential, and createIfUnknown lets it create the account only when the name is unknown.
    if (config_.openRegistration && !req.credential.empty()) {
        job.createIfUnknown = true;
        Account& fresh = job.fresh;
        fresh.name = req.name;
        fresh.nick = req.name;
        // A face of 1 to 10 gives "m1" to "m10" and sex 1, and 11 to 20 gives "w1" to "w10" and
        // sex 0. For example, 13 gives "w3".
        const int face = static_cast<int>(RandomMs(1, 20));
        fresh.face = (face > 10 ? "w" : "m") + std::to_string(face > 10 ? face - 10 : face);
        fresh.sex = face > 10 ? 0 : 1;
        fresh.coins = config_.startingCoins;
    }
    // While the ticket is non-zero, OnPacket ignores everything from this connection.
    s.ticket = job.ticket;
    s.rejoin = false;
    s.loginName = req.name;
    // tickets_ leads a verdict back to its connection, and a cancelled connection erases its
    // entry.
    tickets_[job.ticket] = conn;
    backend_.SubmitLogin(std::move(job));
}

// The name must belong to a seated player whose table is still in the hand the client names, and
// this is checked before the credential, so a stale rejoin costs no hashing. FinishRejoin checks
// it again after the verdict.
void ServerCore::HandleRejoin(ConnId conn, Session& s, const pr::RejoinRequest& req, Ms now) {
    const std::string& name = req.login.name;
    auto refuse = [&](const char* why) {
        log_.Limited(LogLevel::Info, "rejoin-refused", "rejoin refused for '", Printable(name), "': ", why);
        SendToConn(conn, pr::BuildRejoinReply(false));
        Detach(conn, now, kCloseBackstopMs);
    };
    if (!ValidLoginName(name)) return refuse("malformed name");
    if (HeldBack(s, name, now)) return refuse("held back after failed logins");
    auto it = byName_.find(name);
    Player* p = it == byName_.end() ? nullptr : PlayerById(it->second);
    Table* t = p ? TableOf(*p) : nullptr;
    if (!t || t->threadIndex != req.threadIndex) return refuse("no such hand");
    LoginJob job;
    job.ticket = nextTicket_++;
    job.name = name;
    // The job carries no fresh account and no createIfUnknown, so a rejoin can never create an
    // account.
    job.credential = req.login.credential;
    s.ticket = job.ticket;
    // This flag sends the verdict to FinishRejoin instead of FinishLogin.
    s.rejoin = true;
    s.rejoinThread = req.threadIndex;
    s.loginName = name;
    tickets_[job.ticket] = conn;
    backend_.SubmitLogin(std::move(job));
}

void ServerCore::CompleteLogins(Ms now) {
    // verdicts_ is a member reused on every call so that its storage is kept.
    verdicts_.clear();
    backend_.TakeVerdicts(verdicts_);
    for (const LoginVerdict& v : verdicts_) {
        auto t = tickets_.find(v.ticket);
        if (t == tickets_.end()) continue;  // its connection is gone
        const ConnId conn = t->second;
        tickets_.erase(t);
        auto it = sessions_.find(conn);
        // A session that has gone, or that now waits on another ticket, gets nothing from this
        // verdict.
        if (it == sessions_.end() || it->second.ticket != v.ticket) continue;
        Session& s = it->second;
        s.ticket = 0;
        // A session told to close keeps no ticket and receives no reply.
        if (s.closeAt >= 0) continue;
        if (s.rejoin) {
            FinishRejoin(conn, s, v, now);
        } else {
            FinishLogin(conn, s, v, now);
        }
    }
    SaveChangedTables();
}

void ServerCore::FinishLogin(ConnId conn, Session& s, const LoginVerdict& v, Ms now) {
    const std::string name = s.loginName;
    Account account;
    switch (v.result) {
        case AuthResult::Accepted:
            account = v.account;
            if (v.created) log_.Info("account ", name, " created");
            break;
        // An unknown account and a wrong credential both count toward the penalties. A store
        // failure does not, and gets the game-refused outcome instead of the identity failure.
        case AuthResult::UnknownAccount:
            NoteFailure(s, name, now);
            return Refuse(conn, name, pr::login_reply::kIdentityFailed,
                          config_.openRegistration ? "empty credential" : "unknown account", now);
        case AuthResult::WrongCredential:
            NoteFailure(s, name, now);
            return Refuse(conn, name, pr::login_reply::kIdentityFailed, "wrong credential", now);
        case AuthResult::StoreFailed:
            return Refuse(conn, name, pr::login_reply::kGameRefused, "account store failed", now);
    }

    // Matched by account name, so one account has at most one player.
    auto existing = byName_.find(account.name);
    if (existing != byName_.end()) {
        // The same account again: the newer connection takes the seat over.
        Player* p = PlayerById(existing->second);
        // The earlier connection is told why, then detached with the backstop. Because Detach
        // unbinds it first, its later disconnect leaves the seat alone.
        if (p->conn) {
            SendToConn(*p->conn, pr::BuildForcedLeave("您的帐号已在别处登录，本次连接已断开！"));
            Detach(*p->conn, now, kCloseBackstopMs);
        }
        p->conn = conn;
        s.player = p->id;
        p->heldUntil = -1;
        // As booked: another server may have settled hands of this account meanwhile.
        p->account = account;
        ++p->account.logins;
        backend_.CountVisit(p->account.id, 1, 0);
        // The new client starts with its time limit and keep-alives on, and with no shuffle
        // handshake pending.
        p->timeLimit = true;
        p->keepAliveOn = true;
        p->shuffleArmed = p->shuffleRequested = p->seatBitsZeroed = false;
        SendTo(*p, pr::BuildLoginReply(pr::login_reply::kAccepted, static_cast<std::uint8_t>(config_.turnSeconds),
                                       config_.pageUrl));
        log_.Info("player ", p->account.name, " logged in again; the earlier connection was sent away");
        if (Table* t = TableOf(*p)) {
            // The new client knows nothing of a shuffle announced to the old one, so a pending
            // reseat is dropped before the table is described.
            CancelReseat(*t);
            SendTableState(*p);
            // On this player's turn, the deadline starts again from now plus the client's dispatch
            // delay.
            if (t->inHand && t->turn == p->seat) ScheduleTurn(*t, now, kDispatchMs);
        }
        return;
    }

    ++account.logins;
    backend_.CountVisit(account.id, 1, 0);
    Player p;
    p.id = nextPlayerId_++;
    p.account = account;
    p.conn = conn;
    p.timeLimit = true;
    p.keepAliveOn = true;
    const std::uint64_t pid = p.id;
    // The player is stored first. 1097 then takes its reference from the map, which stays valid
    // because std::map does not move its elements.
    players_[pid] = std::move(p);
    byName_[account.name] = pid;
    s.player = pid;
    Player& player = players_[pid];
    SendTo(player, pr::BuildLoginReply(pr::login_reply::kAccepted, static_cast<std::uint8_t>(config_.turnSeconds),
                                       config_.pageUrl));
    log_.Info("player ", account.name, " logged in");
    // The login reply must go out before SeatHuman sends the table.
    SeatHuman(player, now);
}

void ServerCore::FinishRejoin(ConnId conn, Session& s, const LoginVerdict& v, Ms now) {
    const std::string name = s.loginName;
    auto refuse = [&](const char* why) {
        log_.Limited(LogLevel::Info, "rejoin-refused", "rejoin refused for '", Printable(name), "': ", why);
        SendToConn(conn, pr::BuildRejoinReply(false));
        Detach(conn, now, kCloseBackstopMs);
    };
    // Either credential failure counts toward the penalties.
    if (v.result == AuthResult::WrongCredential || v.result == AuthResult::UnknownAccount) {
        NoteFailure(s, name, now);
        return refuse("wrong credential");
    }
    if (v.result != AuthResult::Accepted) return refuse("account store failed");
    // The table may have moved on while the credential was checked.
    auto it = byName_.find(name);
    Player* p = it == byName_.end() ? nullptr : PlayerById(it->second);
    Table* t = p ? TableOf(*p) : nullptr;
    if (!t || t->threadIndex != s.rejoinThread) return refuse("no such hand any more");
    // The old connection is detached with no wait and closed at once. Because Detach unbinds the
    // player first, the old connection's disconnect later finds no player and does not count a
    // drop.
    if (p->conn && *p->conn != conn) {
        // The old connection is dead or dying; the player has moved on from it.
        const ConnId old = *p->conn;
        Detach(old, now, 0);
        transport_.Close(old);
    }
    p->conn = conn;
    s.player = p->id;
    p->heldUntil = -1;
    SendTo(*p, pr::BuildRejoinReply(true));
    log_.Info("player ", p->account.name, " rejoined table ", t->id);
    SendTableState(*p);
    // While the table is paused after a restart, Tick schedules the turn once the pause ends.
    if (t->inHand && t->turn == p->seat && !Paused(*t, now)) ScheduleTurn(*t, now, kDispatchMs);
    if (!t->inHand) {
        // Between hands the client learns how the hand it missed ended (its settlement
        // opens the ready countdown), and its time to declare ready starts now.
        if (p->missedHandOver) SendTo(*p, *p->missedHandOver);
        // -1 means no ready is expected. Otherwise the ready timeout restarts from the moment of
        // rejoining.
        if (p->awaitingReadySince >= 0) p->awaitingReadySince = now;
    }
    p->missedHandOver.reset();
    // The returning connection may be the last thing the table was waiting for.
    MaybeStartHand(*t, now);
}

// ---- Sending --------------------------------------------------------------------------

void ServerCore::SendToConn(ConnId conn, const pr::Packet& packet) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return;
    // The packet is copied, so the same packet can be broadcast to each connection with that
    // session's tag.
    pr::Packet out = packet;
    pr::SetEchoTag(out, it->second.tag);
    transport_.Send(conn, out);
}

void ServerCore::SendTo(const Player& p, const pr::Packet& packet) {
    // A dropped player, or a bot, which has no connection, receives nothing and produces no error.
    if (p.conn) SendToConn(*p.conn, packet);
}

void ServerCore::Broadcast(const Table& t, const pr::Packet& packet) {
    for (std::uint64_t id : t.seats)
        if (Player* p = PlayerById(id)) SendTo(*p, packet);
}

// The dirty flag keeps each table at most once in changedTables_ between flushes.
void ServerCore::Changed(Table& t) {
    if (t.dirty) return;
    t.dirty = true;
    changedTables_.push_back(t.id);
}

void ServerCore::SaveChangedTables() {
    for (int id : changedTables_) {
        auto it = tables_.find(id);
        // A table closed since it was marked, or one that EndHand already booked and cleaned, is
        // skipped.
        if (it == tables_.end() || !it->second.dirty) continue;
        it->second.dirty = false;
        backend_.SaveTable(RecordOf(it->second));
    }
    changedTables_.clear();
}

// Seats hold only the name and ready flag of a person, whose account comes back from the store on
// Resume. A bot's whole account is copied, since nothing else keeps it, and an empty seat keeps
// the record's defaults.
TableRecord ServerCore::RecordOf(const Table& t) {
    TableRecord r;
    r.id = t.id;
    r.handsPlayed = t.handsPlayed;
    r.inHand = t.inHand;
    r.threadIndex = t.threadIndex;
    r.handUid = t.handUid;
    r.tiles = t.hand.tiles;
    r.called = t.called;
    r.score = t.score;
    r.streak = t.streak;
    r.wrong = t.wrong;
    r.winner = t.winner;
    r.turn = t.turn;
    r.misses = t.misses;
    r.turns = t.turns;
    r.calls = t.calls;
    for (int s = 0; s < 3; ++s) {
        const auto it = players_.find(t.seats[s]);
        if (it == players_.end()) continue;
        const Player& p = it->second;
        SeatRecord& seat = r.seats[s];
        seat.kind = p.bot ? SeatRecord::Kind::Bot : SeatRecord::Kind::Human;
        seat.name = p.account.name;
        seat.ready = p.ready;
        if (p.bot) seat.bot = p.account;
    }
    return r;
}

// A table is paused only inside the resume window, and only while some person at it has no
// connection. After resumedUntil it is never paused.
bool ServerCore::Paused(const Table& t, Ms now) {
    if (t.resumedUntil < 0) return false;
    if (now >= t.resumedUntil) return false;
    for (std::uint64_t id : t.seats) {
        auto it = players_.find(id);
        if (it != players_.end() && !it->second.bot && !it->second.conn) return true;
    }
    return false;
}

ServerCore::Player* ServerCore::PlayerById(std::uint64_t id) {
    // Id 0 marks an empty seat or a session with no player.
    if (id == 0) return nullptr;
    auto it = players_.find(id);
    return it == players_.end() ? nullptr : &it->second;
}

ServerCore::Player* ServerCore::PlayerAt(const Table& t, int seat) {
    // A turn of -1 between hands yields null here instead of an out-of-range read.
    if (seat < 0 || seat > 2) return nullptr;
    return PlayerById(t.seats[seat]);
}

ServerCore::Table* ServerCore::TableOf(const Player& p) {
    auto it = tables_.find(p.table);
    return it == tables_.end() ? nullptr : &it->second;
}

// ---- Seats ----------------------------------------------------------------------------

void ServerCore::SendInfoOfSeat(Table& t, int seat, Player& receiver) {
    Player* subject = PlayerAt(t, seat);
    // A bot has no client to inform.
    if (!subject || receiver.bot) return;
    const Account& a = subject->account;
    pr::PlayerInfoFields f;
    f.nick = a.nick;
    f.face = a.face;
    f.sex = static_cast<std::uint8_t>(a.sex);
    f.area = a.area;
    // Negative coins or points are sent as 0, because the fields are unsigned.
    f.points = static_cast<std::uint64_t>(std::max<std::int64_t>(a.points, 0));
    // Every seat's credit is sent as 100.
    f.credit = 100;
    f.coins = static_cast<std::uint64_t>(std::max<std::int64_t>(a.coins, 0));
    f.levelText = LevelName(a.level);
    f.logins = static_cast<std::uint32_t>(a.logins);
    f.drops = static_cast<std::uint32_t>(a.drops);
    f.wins = static_cast<std::uint32_t>(a.wins);
    f.losses = static_cast<std::uint32_t>(a.losses);
    f.name = a.name;
    f.club = a.club;
    f.ready = subject->ready;
    f.seatBit = SeatBit(seat);
    f.id = static_cast<std::uint64_t>(a.id);
    f.multiplier = config_.multiplier;
    // The packet also carries the receiver's own seat bit, which is why SendTableState sends the
    // receiver's own info first.
    SendTo(receiver, pr::BuildPlayerInfo(f, SeatBit(receiver.seat)));
}

void ServerCore::BroadcastInfoOfSeat(Table& t, int seat) {
    for (int r = 0; r < 3; ++r)
        if (Player* receiver = PlayerAt(t, r); receiver && r != seat) SendInfoOfSeat(t, seat, *receiver);
}

void ServerCore::SendTableState(Player& p) {
    // `*&p` is just p.
    Table* t = TableOf(*&p);
    if (!t) return;
    SendInfoOfSeat(*t, p.seat, p);  // its own first: it carries the receiver's seat
    for (int s = 0; s < 3; ++s)
        if (s != p.seat) SendInfoOfSeat(*t, s, p);
    // A call result whose caller and next seat are both the current turn seat tells a client that
    // is catching up whose turn it is.
    if (t->inHand) {
        pr::CallResultFields open;
        open.callerSeatBit = SeatBit(t->turn);
        open.nextSeatBit = SeatBit(t->turn);
        SendTo(p, pr::BuildCallResult(open));
    }
}

void ServerCore::SeatHuman(Player& p, Ms now) {
    // Only people count; a table of bots alone scores 0.
    auto humans = [&](const Table& t) {
        int n = 0;
        for (std::uint64_t id : t.seats)
            if (Player* q = PlayerById(id); q && !q->bot) ++n;
        return n;
    };
    Table* best = nullptr;
    int seat = -1;
    int bestHumans = 0;
    // The fullest table with people and a free seat, then one where a bot can make room.
    for (auto& [id, t] : tables_) {
        const int h = humans(t);
        // Because bestHumans starts at 0, the first pass never picks a table without people, and a
        // tie keeps the earliest table in id order. A free seat at a table with two people wins
        // over one at a table with one person.
        if (h <= bestHumans) continue;
        for (int s = 0; s < 3; ++s)
            if (t.seats[s] == 0) {
                best = &t;
                seat = s;
                bestHumans = h;
                break;
            }
    }
    // The second pass replaces the first bot at a table with people that is not in a hand, so no
    // hand is disturbed.
    if (!best) {
        for (auto& [id, t] : tables_) {
            if (t.inHand || humans(t) == 0) continue;
            for (int s = 0; s < 3 && !best; ++s)
                if (Player* q = PlayerAt(t, s); q && q->bot) {
                    best = &t;
                    seat = s;
                }
            if (best) break;
        }
    }
    // A new table marks all three seats vacant from now, so Tick seats bots after botDelayMs
    // unless people arrive first.
    if (!best) {
        Table t;
        t.id = nextTableId_++;
        t.vacantSince = {now, now, now};
        // The copy goes into the map, and best points at the stored table, not at the local one.
        best = &(tables_[t.id] = t);
        seat = 0;
        log_.Info("table ", t.id, " opened");
    }
    Table& t = *best;
    // The bot being replaced is erased outright; its seat slot is overwritten just below.
    if (Player* bot = PlayerAt(t, seat)) {
        log_.Info("bot ", bot->account.name, " makes room for ", p.account.name);
        players_.erase(bot->id);
    }
    t.seats[seat] = p.id;
    t.vacantSince[seat] = -1;
    p.table = t.id;
    p.seat = seat;
    p.ready = false;
    CancelReseat(t);
    SendTableState(p);
    BroadcastInfoOfSeat(t, seat);
    log_.Info("player ", p.account.name, " sits at table ", t.id, " seat ", seat);
    Changed(t);
    // A person below one stake is seated and then sent away at once by OutOfCoins, so the client
    // sees the table before the out-of-coins message.
    if (p.account.coins < static_cast<std::int64_t>(config_.stake)) OutOfCoins(t, now);
}

void ServerCore::SeatBot(Table& t, int seat, Ms now) {
    Player b;
    b.id = nextPlayerId_++;
    b.bot = true;
    const int n = nextBotNumber_++;
    b.account.id = 0x7F0000 + n;
    // Resume reads the number back from this name, so later bots never reuse one.
    b.account.name = "bot" + std::to_string(n);
    b.account.nick = kBotNicks[static_cast<std::size_t>(RandomMs(0, std::size(kBotNicks) - 1))];
    b.account.area = kBotAreas[static_cast<std::size_t>(RandomMs(0, std::size(kBotAreas) - 1))];
    const int face = static_cast<int>(RandomMs(1, 20));
    b.account.face = (face > 10 ? "w" : "m") + std::to_string(face > 10 ? face - 10 : face);
    b.account.sex = face > 10 ? 0 : 1;
    b.account.club = "机器人";
    b.account.coins = kBotCoins;
    // The bot's points are random from 0 to 5000, and its level is derived from them as for
    // people.
    b.account.points = RandomMs(0, 5000);
    b.account.level = LevelForPoints(b.account.points);
    b.table = t.id;
    b.seat = seat;
    // A new bot declares itself ready one to three seconds later, through Tick.
    b.botReadyAt = now + RandomMs(1000, 3000);
    const std::uint64_t id = b.id;
    players_[id] = std::move(b);
    t.seats[seat] = id;
    t.vacantSince[seat] = -1;
    CancelReseat(t);
    BroadcastInfoOfSeat(t, seat);
    log_.Info("bot ", players_[id].account.name, " sits at table ", t.id);
    Changed(t);
}

void ServerCore::CancelReseat(Table& t) {
    t.reseatAfterHand = false;
    // Clients that already gave up their seat number wait for it: tell them again.
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        if (!p || !p->seatBitsZeroed) continue;
        p->seatBitsZeroed = false;
        SendTableState(*p);
    }
}

// When a seat is freed during a hand, that hand is abandoned without settlement. The player entry
// is erased, so name and bot are copied first. If no person remains, the table itself is erased
// and callers must not use t again.
void ServerCore::FreeSeat(Table& t, int seat, Ms now, const char* reason) {
    Player* p = PlayerAt(t, seat);
    if (!p) return;
    const std::string name = p->account.name;
    const bool bot = p->bot;
    if (t.inHand) AbortHand(t, now);
    t.seats[seat] = 0;
    // vacantSince starts the clock after which Tick may seat a bot here.
    t.vacantSince[seat] = now;
    log_.Info(bot ? "bot " : "player ", name, " left table ", t.id, " (", reason, ")");
    Changed(t);
    if (!bot) {
        if (p->conn) Detach(*p->conn, now, kCloseBackstopMs);
        // Freeing the name lets the account log in again as a new player.
        byName_.erase(name);
    }
    players_.erase(p->id);

    const pr::Packet left = pr::BuildPlayerLeft(name, config_.antiCheatRoom, false);
    for (int s = 0; s < 3; ++s) {
        Player* q = PlayerAt(t, s);
        if (!q || q->bot) continue;
        SendTo(*q, left);
        // The client restarts its keep-alive and, with its time limit on, its ready countdown;
        // its silence so far was not its fault.
        q->keepAliveOn = true;
        // Resetting lastHeard keeps the silence check from closing a client that had no reason to
        // send anything.
        if (q->conn)
            if (auto sit = sessions_.find(*q->conn); sit != sessions_.end()) sit->second.lastHeard = now;
        if (q->timeLimit) {
            q->timeLimit = false;
            q->awaitingReadySince = now;
        }
        // Any shuffle handshake in progress is called off for the remaining people.
        q->shuffleArmed = false;
    }
    CancelReseat(t);

    bool anyHuman = false;
    for (std::uint64_t id : t.seats)
        if (Player* q = PlayerById(id); q && !q->bot) anyHuman = true;
    // Bots alone never keep a table, so a table without people is closed, its bots are erased, and
    // the backend drops its record.
    if (!anyHuman) {
        for (std::uint64_t id : t.seats) players_.erase(id);
        log_.Info("table ", t.id, " closed");
        backend_.DropTable(t.id);
        tables_.erase(t.id);
    }
}

// Only the table state is reset. No settlement is made, and turnDeadline is left alone because
// Tick acts on it only during a hand.
void ServerCore::AbortHand(Table& t, Ms now) {
    log_.Info("hand ", t.threadIndex, " at table ", t.id, " abandoned");
    Changed(t);
    t.inHand = false;
    t.turn = -1;
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s)) {
            p->ready = false;
            // -1 means no ready timeout runs for people after an abandoned hand.
            p->awaitingReadySince = -1;
            if (p->bot) p->botReadyAt = now + RandomMs(2000, 5000);
        }
}

void ServerCore::OutOfCoins(Table& t, Ms now) {
    std::uint8_t leaving = 0;
    std::uint8_t changeRoom = 0;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        if (!p) continue;
        if (p->bot) {
            // A bot below ten stakes is refilled, so a bot never leaves for lack of coins.
            if (p->account.coins < static_cast<std::int64_t>(config_.stake) * 10) p->account.coins = kBotCoins;
            continue;
        }
        if (p->account.coins >= static_cast<std::int64_t>(config_.stake)) continue;
        leaving |= SeatBit(s);
        // The change-room bit marks those who still have some coins; those with none get only the
        // leaving bit.
        if (p->account.coins > 0) changeRoom |= SeatBit(s);
    }
    if (leaving == 0) return;
    Broadcast(t, pr::BuildOutOfCoins(leaving, changeRoom));
    // FreeSeat can close the table, so the table is looked up again by id for each seat and the
    // loop stops once it is gone.
    const int tableId = t.id;
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s); p && !p->bot) p->shuffleArmed = false;
    for (int s = 0; s < 3; ++s) {
        if (!(leaving & SeatBit(s))) continue;
        auto it = tables_.find(tableId);
        if (it == tables_.end()) break;
        FreeSeat(it->second, s, now, "out of coins");
    }
}

// ---- Packets at the table ---------------------------------------------------------------

void ServerCore::HandleReady(Player& p, bool ready, Ms now) {
    Table* t = TableOf(p);
    if (!t) return;
    // A ready of false means the player leaves the table, not that it is merely not ready.
    if (!ready) {
        FreeSeat(*t, p.seat, now, "left");
        return;
    }
    // A ready during a hand is ignored.
    if (t->inHand) return;
    p.awaitingReadySince = -1;
    // With turnSeconds 15, a ready that comes 14 s or more after the last hand ended is taken as
    // the client's countdown, which drops its seat number. An earlier ready, from the start
    // button, does not.
    if (p.shuffleRequested && p.shuffleArmed) {
        // The client drops its seat number when its own countdown declares it ready; a
        // ready sent with the start button well before that keeps it.
        const bool countdownReady = p.lastHandOverAt >= 0 &&
                                    now - p.lastHandOverAt >= static_cast<Ms>(config_.turnSeconds - 1) * 1000;
        if (countdownReady) p.seatBitsZeroed = true;
    }
    p.shuffleRequested = false;
    // The ready is broadcast only on a change, so repeated readies send nothing.
    if (!p.ready) {
        p.ready = true;
        Broadcast(*t, pr::BuildPlayerReady(p.account.name, true));
        Changed(*t);
    }
    MaybeStartHand(*t, now);
}

void ServerCore::HandleCall(Player& p, const pr::PlayerCallRequest& req, Ms now) {
    Table* t = TableOf(p);
    // A call from a table not in a hand, or from a seat whose turn it is not, is ignored and is
    // not treated as a pass.
    if (!t || !t->inHand || t->turn != p.seat) {
        log_.Debug("player ", p.account.name, ": call out of turn ignored");
        return;
    }
    // A malformed or repeated call is applied as a pass and still uses up the turn.
    ApplyCall(*t, p.seat, ValidateCall(req, t->called), now);
}

void ServerCore::HandleChat(Player& p, const pr::Packet& packet, Ms now) {
    Table* t = TableOf(p);
    if (!t) {
        log_.Debug("player " + p.account.name + ": chat from no seat dropped");
        return;
    }
    bool flood = false;
    // chatGate limits lines per second; the flood flag marks when to log that lines are being
    // dropped.
    if (!p.chatGate.Admit(now, &flood)) {
        if (flood) log_.Info("player " + p.account.name + ": more than " + std::to_string(kChatLinesPerSecond) +
                             " chat lines a second; dropping the rest");
        return;
    }
    // Routing needs to know which seats hold someone, so that a private line for an empty seat
    // reaches nobody.
    std::array<bool, 3> occupied{};
    for (int s = 0; s < 3; ++s) occupied[static_cast<std::size_t>(s)] = PlayerAt(*t, s) != nullptr;
    const ChatRoute route = RouteChat(packet, p.seat, occupied);
    // The text is decoded only when debug logging is on.
    if (log_.Enabled(LogLevel::Debug)) {
        pr::Cp936 cp;
        log_.Debug("chat at table ", t->id, " from ", p.account.name, ": ", cp.Decode(pr::ReadChatSend(packet).text));
    }
    switch (route.to) {
        case ChatRoute::To::Table: Broadcast(*t, route.relay); break;
        case ChatRoute::To::Private:
            SendTo(p, route.relay);
            if (Player* to = PlayerAt(*t, route.targetSeat)) SendTo(*to, route.relay);
            break;
        case ChatRoute::To::Nobody:
            // A private line must not reach anyone it was not meant for.
            if (route.privateToNobody) SendTo(p, pr::BuildSystemLine("对方不在座位上，消息没有送出。"));
            return;
    }
    if (!route.quickPhrase) return;
    // The bots at the table answer a quick phrase now and then.
    for (int s = 0; s < 3; ++s) {
        Player* bot = PlayerAt(*t, s);
        // Each bot answers a quick phrase with a kBotAnswerPercent chance, from phrase list 1.
        if (bot && bot->bot && RandomMs(0, 99) < kBotAnswerPercent) BotChat(*t, *bot, 1);
    }
}

// ---- Hands ----------------------------------------------------------------------------

void ServerCore::MaybeStartHand(Table& t, Ms now) {
    if (t.inHand) return;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        // A hand starts only with all three seats filled and ready, and with every person
        // connected.
        if (!p || !p->ready || (!p->bot && !p->conn)) return;
    }
    StartHand(t, now);
}

void ServerCore::StartHand(Table& t, Ms now) {
    bool reseated = false;
    // Because a hand starts only with a full table, PlayerAt is dereferenced below without checks.
    // Only bots and clients that have given up their seat numbers are permuted among their own
    // seats. With movable seats {0, 2}, the shuffle either keeps them or swaps them, and seat 1
    // stays put.
    if (t.reseatAfterHand) {
        // Only players whose clients gave up their seat numbers can be moved.
        std::vector<int> movable;
        for (int s = 0; s < 3; ++s)
            if (Player* p = PlayerAt(t, s); p->bot || p->seatBitsZeroed) movable.push_back(s);
        std::vector<int> order = movable;
        std::shuffle(order.begin(), order.end(), rng_);
        std::array<std::uint64_t, 3> seats = t.seats;
        for (std::size_t i = 0; i < movable.size(); ++i) seats[movable[i]] = t.seats[order[i]];
        // This tells clients whether anyone actually moved, since a shuffle can leave the order
        // unchanged.
        reseated = seats != t.seats;
        t.seats = seats;
        // Each player's seat field follows its new slot.
        for (int s = 0; s < 3; ++s) PlayerAt(t, s)->seat = s;
        for (int s = 0; s < 3; ++s) {
            Player* p = PlayerAt(t, s);
            // Clients that dropped their seat numbers get the full table again.
            if (p->bot || !p->seatBitsZeroed) continue;
            p->seatBitsZeroed = false;
            SendTableState(*p);
        }
        t.reseatAfterHand = false;
    }
    // The next reseat is announced with a reseatPercent chance, but not if any person's client has
    // its time limit off.
    bool canAnnounce = config_.reseatPercent > 0 && RandomMs(0, 99) < config_.reseatPercent;
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s); !p->bot && !p->timeLimit) canAnnounce = false;
    t.reseatAfterHand = canAnnounce;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        if (p->bot) continue;
        SendTo(*p, pr::BuildTableStatus(t.reseatAfterHand, reseated, config_.multiplier));
        // Clients in the timed state arm the shuffle handshake, and request it only when a reseat
        // is announced.
        if (p->timeLimit) {
            p->timeLimit = false;
            p->shuffleArmed = true;
            if (t.reseatAfterHand) p->shuffleRequested = true;
        }
    }

    t.hand = DealReadyHand(rng_);
    // Each hand takes a new thread index, which is what a rejoin must name.
    t.threadIndex = nextThreadIndex_++;
    // A random uid per hand labels its settlement for booking.
    t.handUid = NewHandUid();
    t.calls.clear();
    t.resumedUntil = -1;
    Changed(t);
    t.called.fill(false);
    t.score.fill(kStartingHandScore);
    t.streak.fill(0);
    t.wrong.fill(false);
    t.winner = -1;
    t.misses = 0;
    t.turns = 0;
    t.inHand = true;

    // The opening draw: one tile each, from seat (hand number mod 3) on; the highest rank
    // calls first, then the higher suit, then the earlier draw.
    std::vector<int> wall(kKinds * kCopies);
    for (int i = 0; i < kKinds * kCopies; ++i) wall[i] = i / kCopies;
    std::shuffle(wall.begin(), wall.end(), rng_);
    std::array<pr::OpeningDraw, 3> draws{};
    int first = -1;
    int bestKey = -1;
    for (int i = 0; i < 3; ++i) {
        // The draws rotate with handsPlayed, so the seat that draws first moves each hand.
        const int seat = (t.handsPlayed + i) % 3;
        const int kind = wall[i];
        draws[i] = {SeatBit(seat), pr::EncodeTile(kind)};
        // Rank counts before suit. Kind 8 gives 24, kind 17 gives 25 and kind 26 gives 26. Two
        // equal keys can only come from copies of one kind, and the strict > then keeps the
        // earlier draw.
        const int key = (kind % 9) * 3 + kind / 9;
        if (key > bestKey) {
            bestKey = key;
            first = seat;
        }
    }
    const pr::Packet start = pr::BuildHandStart(draws, t.threadIndex);
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        p->ready = false;
        p->awaitingReadySince = -1;
        if (p->bot) {
            p->brain.NewHand();
            continue;
        }
        SendTo(*p, start);
        // During a hand the client sends no keep-alives, so Tick stops checking its silence.
        p->timeLimit = true;
        p->keepAliveOn = false;
    }
    log_.Info("hand ", t.threadIndex, " starts at table ", t.id);

    t.turn = first;
    pr::CallResultFields open;
    open.callerSeatBit = SeatBit(first);
    open.nextSeatBit = SeatBit(first);
    Broadcast(t, pr::BuildCallResult(open));
    // The first turn waits for the opening-draw animation as well as the dispatch delay.
    ScheduleTurn(t, now, kHandStartShowMs + kDispatchMs);
}

// No seat is ever left without a timer. A bot's turn runs on botCallAt with no deadline. A dropped
// person gets droppedTurnMs, and a connected one gets clientDelay + turnSeconds * 1000 +
// turnMarginMs: with a delay of 400 and 15 s, that is 15400 ms plus the margin.
void ServerCore::ScheduleTurn(Table& t, Ms now, Ms clientDelayMs) {
    Player* p = PlayerAt(t, t.turn);
    if (!p) return;
    if (p->bot) {
        p->botCallAt = now + clientDelayMs + RandomMs(config_.botThinkMinMs, config_.botThinkMaxMs);
        t.turnDeadline = -1;
    } else if (!p->conn) {
        t.turnDeadline = now + config_.droppedTurnMs;
    } else {
        t.turnDeadline = now + clientDelayMs + static_cast<Ms>(config_.turnSeconds) * 1000 + config_.turnMarginMs;
    }
}

void ServerCore::ApplyCall(Table& t, int seat, const Call& call, Ms now) {
    const Verdict v = Judge(t.hand, call);
    // Each call is recorded, so Resume can replay it into the bots' brains.
    t.calls.push_back(RecordedCall{seat, static_cast<int>(call.kind), call.kinds});
    Changed(t);
    pr::CallResultFields f;
    f.callerSeatBit = SeatBit(seat);
    f.right = v.right;
    bool rightCall = false;
    Ms pause = kDispatchMs;
    switch (call.kind) {
        case CallKind::Tile: {
            const int k = call.kinds.front();
            // A called kind is marked even when wrong, so ValidateCall refuses it for the rest of
            // the hand.
            t.called[k] = true;
            f.kind = pr::kCallTile;
            f.tileCodes = {pr::EncodeTile(k)};
            if (v.right) {
                // Three tiles of the kind give 30 points.
                t.score[seat] += kPointsPerTile * v.count;
                ++t.streak[seat];
                rightCall = true;
                f.count = static_cast<std::uint8_t>(v.count);
                f.firstPlace = static_cast<std::uint8_t>(v.firstPlace);
                f.score = static_cast<std::uint32_t>(t.score[seat]);
            } else {
                t.streak[seat] = 0;
                t.wrong[seat] = true;
            }
            pause += kTileResultMs;
            break;
        }
        case CallKind::Win:
            f.kind = pr::kCallWin;
            for (int k : call.kinds) f.tileCodes.push_back(pr::EncodeTile(k));
            f.count = static_cast<std::uint8_t>(call.kinds.size());
            if (v.right) {
                t.winner = seat;
                rightCall = true;
            } else {
                t.streak[seat] = 0;
                t.wrong[seat] = true;
            }
            pause += kWinResultMs;
            break;
        case CallKind::Pass:
            f.kind = pr::kCallPass;
            // A pass breaks the streak but does not count as a wrong call.
            t.streak[seat] = 0;
            break;
    }
    // The streak has already been updated for this call, and flawless means this seat made no
    // wrong call in this hand.
    f.award = AwardFor(call.kind, v.right, t.streak[seat], !t.wrong[seat]);
    // Any right call, win or tile, resets the misses. A pass or wrong call adds one.
    t.misses = rightCall ? 0 : t.misses + 1;
    ++t.turns;
    const int next = (seat + 1) % 3;
    f.nextSeatBit = SeatBit(next);
    Broadcast(t, pr::BuildCallResult(f));
    if (Player* caller = PlayerAt(t, seat); caller && caller->bot && rightCall && RandomMs(0, 99) < kBotBanterPercent) {
        BotChat(t, *caller, 2);
    }
    // Every bot at the table learns the outcome, the caller included. Only wrong win calls are
    // passed on, since a right one ends the hand.
    for (int s = 0; s < 3; ++s) {
        Player* b = PlayerAt(t, s);
        if (!b || !b->bot) continue;
        if (call.kind == CallKind::Tile) b->brain.OnTileCall(call.kinds.front(), v.right, v.count);
        if (call.kind == CallKind::Win && !v.right) b->brain.OnWrongWinCall(call.kinds);
    }
    // A hand that hits kMaxTurns without a winner is also reported as ended by misses.
    if (t.winner >= 0 || t.misses >= kMissesToEnd || t.turns >= kMaxTurns) {
        EndHand(t, t.winner < 0, now);
        return;
    }
    t.turn = next;
    ScheduleTurn(t, now, pause);
}

void ServerCore::EndHand(Table& t, bool fiveMisses, Ms now) {
    std::array<SettleSeat, 3> seats{};
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        // Hand points are what the seat gained above the starting score, plus the win bonus. A
        // score of 130 for the winner gives 30 + 50 = 80.
        seats[s].handPoints = t.score[s] - kStartingHandScore + (t.winner == s ? kWinCallPoints : 0);
        // Every seat is dereferenced, so a hand must never end with an empty seat; FreeSeat aborts
        // the hand first.
        seats[s].coins = p->account.coins;
        seats[s].bankless = p->bot;
    }
    const auto rows = Settle(seats, config_.stake, config_.multiplier);

    pr::HandOverFields f;
    f.stake = config_.stake;
    f.endedByFiveMisses = fiveMisses;
    for (int i = 0; i < kHandSize; ++i) f.hiddenHand[i] = pr::EncodeTile(t.hand.tiles[i]);
    for (int k : t.hand.winning) f.winningTiles.push_back(pr::EncodeTile(k));
    std::string summary;
    Settlement settlement;
    settlement.uid = t.handUid;
    settlement.threadIndex = t.threadIndex;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        Account& a = p->account;
        a.coins = CoinsAfter(a.coins, rows[s].finalScore);
        a.points = PointsAfter(a.points, rows[s].finalScore);
        a.level = LevelForPoints(a.points);
        if (rows[s].finalScore > 0) ++a.wins;
        if (rows[s].finalScore < 0) ++a.losses;
        // Only people go into the booked settlement, because bots' coins are not stored.
        if (!p->bot) settlement.rows.push_back(SettlementRow{a.id, rows[s].finalScore});
        f.rows[s] = {SeatBit(s), rows[s].game, rows[s].finalScore, t.winner == s,
                     static_cast<std::uint8_t>(a.level)};
        if (log_.Enabled(LogLevel::Info)) summary += " " + a.name + "=" + std::to_string(rows[s].finalScore);
    }
    const pr::Packet over = pr::BuildHandOver(f);
    Broadcast(t, over);
    // A dropped person gets this packet on rejoin, since it opens the client's ready countdown.
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s); p && !p->bot && !p->conn) p->missedHandOver = over;
    log_.Info("hand ", t.threadIndex, " at table ", t.id, " over:", summary);

    t.inHand = false;
    t.turn = -1;
    t.turnDeadline = -1;
    // handsPlayed moves the opening draw's first seat for the next hand.
    ++t.handsPlayed;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        p->ready = false;
        p->lastHandOverAt = now;
        if (p->bot) {
            p->botReadyAt = now + RandomMs(4000, 8000);
            if (RandomMs(0, 99) < 20) BotChat(t, *p, 1);
        } else {
            // This starts the ready timeout that Tick enforces for people.
            p->awaitingReadySince = now;
        }
    }
    // The hand is booked together with the table as it is now, so a restart finds either
    // the hand still open or the hand over and paid, never paid and still open.
    t.dirty = false;
    // The table is marked clean because this record travels with the settlement, so
    // SaveChangedTables does not save it a second time.
    backend_.Settle(std::move(settlement), RecordOf(t));
    // This can free seats and close the table, so t must not be used after it.
    OutOfCoins(t, now);
}

void ServerCore::BotChat(Table& t, Player& bot, int list, int number) {
    // A number of 0 picks a random phrase from 1 to the list's count.
    if (number == 0) number = static_cast<int>(RandomMs(1, BotPhraseCount(list)));
    // BotPhrase can return nothing, and then no line is sent.
    if (const auto line = BotPhrase(bot.seat, bot.account.nick, list, number)) Broadcast(t, *line);
}

// ---- Time -----------------------------------------------------------------------------

void ServerCore::Tick(Ms now) {
    // Connections: backstop closes, the login window, missing keep-alives.
    std::vector<ConnId>& toClose = closing_;
    // closing_ is a member reused on every tick to keep its storage.
    toClose.clear();
    for (auto& [conn, s] : sessions_) {
        if (s.closeAt >= 0) {
            if (now >= s.closeAt) toClose.push_back(conn);
            continue;
        }
        // Whatever it sent meanwhile, keep-alives included, a stranger holds no descriptor
        // for long. A login that waits its turn to be checked (a burst of logins at the
        // default rounds takes longer than the window on one core) is given longer.
        const Ms limit = s.ticket != 0 ? config_.loginCheckMs : config_.loginWindowMs;
        // Before login, a session is closed once its window runs out, whatever it has sent. A
        // session whose check is still pending gets loginCheckMs instead.
        if (s.player == 0 && now - s.openedAt >= limit) {
            log_.Limited(LogLevel::Info, "login-window", "connection ", conn, " did not log in in time; closed");
            toClose.push_back(conn);
            continue;
        }
        Player* p = PlayerById(s.player);
        // A session without a player is always expected to send something, and a player with
        // keep-alives off, such as one in a hand, is not checked for silence.
        const bool expectsTraffic = !p || p->keepAliveOn;
        if (expectsTraffic && now - s.lastHeard > config_.silenceMs) {
            log_.Info("connection ", conn, " silent too long");
            toClose.push_back(conn);
        } else if (p && p->awaitingReadySince >= 0 && now - p->awaitingReadySince > config_.readyTimeoutMs) {
            log_.Info("player ", p->account.name, " never declared ready");
            p->awaitingReadySince = -1;
            toClose.push_back(conn);
        }
    }
    for (ConnId conn : toClose) {
        auto it = sessions_.find(conn);
        if (it == sessions_.end()) continue;
        // Setting closeAt first makes anything still read from the connection ignored.
        // OnDisconnect then erases the session, so a second disconnect event does nothing.
        it->second.closeAt = now;  // nothing more counts from it
        transport_.Close(conn);
        OnDisconnect(conn, now);
    }

    // The ids are copied up front because FreeSeat can erase tables while the loop runs.
    std::vector<int>& tableIds = tableIds_;
    tableIds.clear();
    for (auto& [id, t] : tables_) tableIds.push_back(id);
    for (int id : tableIds) {
        // Held seats whose grace ran out.
        for (int s = 0; s < 3; ++s) {
            // The table is looked up again for each seat, since freeing the previous one can close
            // it.
            auto it = tables_.find(id);
            if (it == tables_.end()) break;
            Player* p = PlayerAt(it->second, s);
            if (p && !p->bot && !p->conn && p->heldUntil >= 0 && now >= p->heldUntil)
                FreeSeat(it->second, s, now, "did not come back");
        }
        auto it = tables_.find(id);
        if (it == tables_.end()) continue;
        Table& t = it->second;

        if (t.inHand) {
            // A paused table is skipped entirely. When the pause ends, the current turn gets a
            // fresh timer.
            if (t.resumedUntil >= 0) {
                if (Paused(t, now)) continue;
                // Everybody is back (or the wait is over): the turn starts afresh.
                t.resumedUntil = -1;
                ScheduleTurn(t, now, kDispatchMs);
            }
            Player* p = PlayerAt(t, t.turn);
            if (p && p->bot && p->botCallAt >= 0 && now >= p->botCallAt) {
                p->botCallAt = -1;
                Call call = p->brain.Decide(rng_);
                // A bot that picks an already-called kind passes instead, because ApplyCall does
                // not revalidate.
                if (call.kind == CallKind::Tile && t.called[call.kinds.front()]) call = Call{};
                ApplyCall(t, t.turn, call, now);
            } else if (p && !p->bot && t.turnDeadline >= 0 && now >= t.turnDeadline) {
                log_.Debug("player ", p->account.name, " ran out of time");
                // A person who runs out of time passes.
                ApplyCall(t, t.turn, Call{}, now);
            }
            continue;
        }
        // Bots declare ready, and fill seats that stayed empty.
        int bots = 0;
        for (int s = 0; s < 3; ++s) {
            Player* p = PlayerAt(t, s);
            if (!p || !p->bot) continue;
            ++bots;
            // A bot turns ready at botReadyAt, and the ready is broadcast like a person's.
            if (!p->ready && p->botReadyAt >= 0 && now >= p->botReadyAt) {
                p->ready = true;
                p->botReadyAt = -1;
                Broadcast(t, pr::BuildPlayerReady(p->account.name, true));
                Changed(t);
            }
        }
        for (int s = 0; s < 3 && bots < config_.maxBotsPerTable; ++s) {
            // A seat gets a bot once it has been vacant for botDelayMs, up to maxBotsPerTable bots
            // per table. A vacantSince of -1 means the seat is occupied.
            if (t.seats[s] != 0 || t.vacantSince[s] < 0 || now - t.vacantSince[s] < config_.botDelayMs) continue;
            SeatBot(t, s, now);
            ++bots;
        }
        MaybeStartHand(t, now);
    }

    // Penalties are swept at most once every kSweepEveryMs.
    if (now - lastSweep_ >= kSweepEveryMs) {
        lastSweep_ = now;
        ForgetPenalties(now);
    }
    SaveChangedTables();
}

// ---- Restart ----------------------------------------------------------------------------

std::string ServerCore::NewHandUid() {
    char buf[40];
    // Two draws are printed as 16 zero-padded hex digits each, giving 32 characters, which fit the
    // 40-byte buffer with its terminator.
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(uidRng_()),
                  static_cast<unsigned long long>(uidRng_()));
    return buf;
}

void ServerCore::Resume(const std::vector<TableRecord>& records, const std::map<std::string, Account>& accounts, Ms now) {
    for (const TableRecord& r : records) {
        // A table that is already live is not replaced.
        if (tables_.count(r.id)) continue;
        Table t;
        t.id = r.id;
        t.handsPlayed = r.handsPlayed;
        t.inHand = r.inHand;
        t.threadIndex = r.threadIndex;
        t.handUid = r.handUid;
        // MakeHand rebuilds the hand from its tiles, winning set included.
        t.hand = MakeHand(std::vector<int>(r.tiles.begin(), r.tiles.end()));
        t.called = r.called;
        t.score = r.score;
        t.streak = r.streak;
        t.wrong = r.wrong;
        t.winner = r.winner;
        t.turn = r.turn;
        t.misses = r.misses;
        t.turns = r.turns;
        t.calls = r.calls;
        bool anyHuman = false;
        for (int s = 0; s < 3; ++s) {
            const SeatRecord& seat = r.seats[s];
            // Every seat starts as vacant from now, and filled seats reset this to -1 below.
            t.vacantSince[s] = now;
            if (seat.kind == SeatRecord::Kind::Empty) continue;
            Player p;
            p.id = nextPlayerId_++;
            p.table = t.id;
            p.seat = s;
            p.ready = seat.ready;
            if (seat.kind == SeatRecord::Kind::Human) {
                const auto a = accounts.find(seat.name);
                // A person whose account is missing, or who is already playing, leaves the seat
                // empty.
                if (a == accounts.end() || byName_.count(seat.name)) continue;
                p.account = a->second;
                // A returning person gets at least resumeWaitMs to reconnect, even when the grace
                // period is shorter.
                p.heldUntil = now + std::max(config_.graceMs, config_.resumeWaitMs);
                p.timeLimit = true;
                // The client keeps quiet during a hand and sends keep-alives between hands.
                p.keepAliveOn = !r.inHand;
                byName_[seat.name] = p.id;
                anyHuman = true;
            } else {
                p.bot = true;
                p.account = seat.bot;
                p.account.name = seat.name;
                // Bots that were not ready turn ready one to three seconds after the restart.
                if (!p.ready) p.botReadyAt = now + RandomMs(1000, 3000);
                if (seat.name.rfind("bot", 0) == 0) {
                    // "bot12" gives 12, so nextBotNumber_ becomes at least 13.
                    const int n = std::atoi(seat.name.c_str() + 3);
                    nextBotNumber_ = std::max(nextBotNumber_, n + 1);
                }
            }
            t.seats[s] = p.id;
            t.vacantSince[s] = -1;
            players_[p.id] = std::move(p);
        }
        // A table with no people left is dropped at once, together with its saved record.
        if (!anyHuman) {
            for (std::uint64_t id : t.seats) players_.erase(id);
            backend_.DropTable(t.id);
            continue;
        }
        if (t.inHand) {
            // What the bots knew: every call of the hand so far, judged again.
            for (const RecordedCall& c : t.calls) {
                Call call;
                call.kind = static_cast<CallKind>(c.kind);
                call.kinds = c.kinds;
                const Verdict v = Judge(t.hand, call);
                for (std::uint64_t id : t.seats) {
                    Player* b = PlayerById(id);
                    if (!b || !b->bot) continue;
                    if (call.kind == CallKind::Tile && !call.kinds.empty()) b->brain.OnTileCall(call.kinds.front(), v.right, v.count);
                    if (call.kind == CallKind::Win && !v.right) b->brain.OnWrongWinCall(call.kinds);
                }
            }
            // If the turn seat is empty, the hand cannot go on and is abandoned. Otherwise the
            // table waits for people for up to resumeWaitMs, and Tick restarts the turn.
            if (!PlayerAt(t, t.turn)) {
                AbortHand(t, now);
            } else {
                t.resumedUntil = now + config_.resumeWaitMs;
                t.turnDeadline = -1;
            }
        }
        // New tables get ids above every restored one.
        nextTableId_ = std::max(nextTableId_, t.id + 1);
        const int id = t.id;
        tables_[id] = std::move(t);
        log_.Info("table ", id, " taken up again", tables_[id].inHand ? " in hand " : "",
                  tables_[id].inHand ? std::to_string(tables_[id].threadIndex) : std::string());
        // Restored tables are saved again, so their records reflect any seats left empty or any
        // hand abandoned here.
        Changed(tables_[id]);
    }
    SaveChangedTables();
}

// ---- Operator ---------------------------------------------------------------------------

bool ServerCore::Kick(const std::string& name, const std::string& utf8Text, Ms now) {
    auto it = byName_.find(name);
    // Returns false for a name with no player.
    if (it == byName_.end()) return false;
    Player* p = PlayerById(it->second);
    if (p->conn) {
        SendTo(*p, pr::BuildForcedLeave(utf8Text.empty() ? "您已被管理员请出房间。" : utf8Text));
        Detach(*p->conn, now, kCloseBackstopMs);
    }
    // The connection was detached just above, so FreeSeat only frees the seat and the name.
    if (Table* t = TableOf(*p)) FreeSeat(*t, p->seat, now, "sent away by the operator");
    return true;
}

void ServerCore::Announce(const std::string& utf8Text) {
    const pr::Packet line = pr::BuildSystemLine(utf8Text);
    // Only logged-in sessions that have not been told to close get the line.
    for (auto& [conn, s] : sessions_)
        if (s.player != 0 && s.closeAt < 0) SendToConn(conn, line);
}

std::vector<ServerCore::TableView> ServerCore::Tables() const {
    std::vector<TableView> out;
    for (const auto& [id, t] : tables_) {
        TableView v;
        v.id = id;
        v.inHand = t.inHand;
        v.threadIndex = t.threadIndex;
        v.turnSeat = t.turn;
        for (int s = 0; s < 3; ++s) {
            auto it = players_.find(t.seats[s]);
            if (it == players_.end()) continue;
            const Player& p = it->second;
            // A bot always counts as connected.
            v.seats[s] = SeatView{p.account.name, p.bot, p.bot || p.conn.has_value(), p.ready, p.account.coins};
        }
        out.push_back(v);
    }
    return out;
}

// Produces lines such as "table 3 in hand 12345601: [0] alice 900 [1] bot2(bot)* 1000000 [2] -". A
// star marks a ready seat and "(dropped)" marks a person with no connection.
std::string ServerCore::Describe() const {
    std::ostringstream out;
    out << sessions_.size() << " connection(s), " << tables_.size() << " table(s)\n";
    for (const TableView& t : Tables()) {
        out << "table " << t.id << (t.inHand ? " in hand " + std::to_string(t.threadIndex) : std::string(" waiting"))
            << ':';
        for (int s = 0; s < 3; ++s) {
            out << " [" << s << "] ";
            if (!t.seats[s]) {
                out << '-';
                continue;
            }
            const SeatView& v = *t.seats[s];
            out << v.name << (v.bot ? "(bot)" : "") << (v.connected ? "" : "(dropped)") << (v.ready ? "*" : "")
                << ' ' << v.coins;
        }
        out << '\n';
    }
    return out.str();
}

const HiddenHand* ServerCore::HandOf(int tableId) const {
    auto it = tables_.find(tableId);
    // Gives null for an unknown table or one between hands; the pointer stays valid only until the
    // table changes.
    return it != tables_.end() && it->second.inHand ? &it->second.hand : nullptr;
}

}  // namespace zindle::server

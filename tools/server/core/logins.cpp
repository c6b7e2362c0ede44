// Logins and rejoins: a credential goes to the backend to be checked away from the game
// thread, and its verdict seats the player, gives a known player its seat back, or turns
// the connection away.

#include "server/server_core.h"

#include "protocol/builders.h"
#include "protocol/server_messages.h"
#include "server/core/pace.h"

namespace zindle::server {

namespace pr = zindle::protocol;
using core::kCloseBackstopMs;
using core::kDefaultClub;
using core::kDispatchMs;

// Sends a login reply carrying the given outcome (with zero and an empty string in the other
// fields) and detaches the connection. The close backstop lets the client close by itself first.
// Refusals go through the rate-limited logger, so a flood of bad logins cannot flood the log.
void ServerCore::Refuse(ConnId conn, const std::string& name, std::uint8_t outcome, const char* why, Ms now) {
    log_.Limited(LogLevel::Info, "login-refused", "login refused for '", Printable(name), "': ", why);
    SendToConn(conn, pr::BuildLoginReply(outcome, 0, ""));
    Detach(conn, now, kCloseBackstopMs);
}

// Does for a rejoin what Refuse does for a login: the reply carries only a failure flag, and the
// connection is detached with the same backstop.
void ServerCore::RefuseRejoin(ConnId conn, const std::string& name, const char* why, Ms now) {
    log_.Limited(LogLevel::Info, "rejoin-refused", "rejoin refused for '", Printable(name), "': ", why);
    SendToConn(conn, pr::BuildRejoinReply(false));
    Detach(conn, now, kCloseBackstopMs);
}

// Records on the session everything CompleteLogins needs once the verdict returns. The ticket ties
// the verdict back to this connection through tickets_. Each ticket counts as one queued login of
// the address, plus one pending creation when creation is allowed, until ForgetTicket releases
// them.
void ServerCore::Submit(ConnId conn, Session& s, LoginJob job, bool rejoin) {
    addressLimits_.Queued(s.address);
    s.mayCreate = job.createIfUnknown;
    if (s.mayCreate) addressLimits_.CreationQueued(s.address);
    // Tickets only grow, so a session's ticket never matches a verdict meant for an earlier login.
    job.ticket = nextTicket_++;
    s.ticket = job.ticket;
    s.rejoin = rejoin;
    s.loginName = job.name;
    tickets_[job.ticket] = conn;
    backend_.SubmitLogin(std::move(job));
}

// Undoes the counting Submit did. Passing created lets the address limits count an account
// actually made. Zeroing the ticket makes any later verdict for it fail the match in
// CompleteLogins.
void ServerCore::ForgetTicket(Session& s, bool created, Ms now) {
    tickets_.erase(s.ticket);
    addressLimits_.Done(s.address);
    if (s.mayCreate) addressLimits_.CreationDone(s.address, created, now);
    s.mayCreate = false;
    s.ticket = 0;
}

// The checks run cheapest first: name shape, then the failure throttle, then the address's queue
// limit. Each refusal closes the connection, so the backend is never asked.
void ServerCore::HandleLogin(ConnId conn, Session& s, const pr::LoginRequest& req, Ms now) {
    if (!ValidLoginName(req.name)) return Refuse(conn, req.name, pr::login_reply::kIdentityFailed, "malformed name", now);
    if (throttle_.HeldBack(s.address, req.name, now))
        return Refuse(conn, req.name, pr::login_reply::kIdentityFailed, "held back after failed logins", now);
    if (!addressLimits_.MayQueue(s.address))
        return Refuse(conn, req.name, pr::login_reply::kGameRefused, "too many logins of its address wait", now);
    LoginJob job;
    job.name = req.name;
    job.credential = req.credential;
    // Creation is withheld only when registration is open, a credential was given and the address
    // has used its share of new accounts. The job then goes without createIfUnknown. An unknown
    // name comes back UnknownAccount, and FinishLogin reports that reason instead of counting a
    // failed guess.
    s.creationWithheld = config_.openRegistration && !req.credential.empty() && !addressLimits_.MayCreate(s.address, now);
    // An empty credential never creates an account. Only here does the job carry a filled-in
    // template for a new account.
    if (config_.openRegistration && !req.credential.empty() && !s.creationWithheld) {
        job.createIfUnknown = true;
        Account& fresh = job.fresh;
        fresh.name = req.name;
        fresh.nick = req.name;
        PickFace(fresh);
        fresh.club = kDefaultClub;
        fresh.coins = config_.startingCoins;
    }
    s.watch = req.watch;
    // A watcher does not take the lease that a seated player takes.
    job.takeLease = !req.watch;
    Submit(conn, s, std::move(job), false);
}

// Before the credential is even checked, there must still be something to come back to. For a
// watcher that is a watch it can return to. For a player it is a seat at a table whose current
// hand number equals the one asked for. A rejoin never sets createIfUnknown.
void ServerCore::HandleRejoin(ConnId conn, Session& s, const pr::RejoinRequest& req, Ms now) {
    const std::string& name = req.login.name;
    if (!ValidLoginName(name)) return RefuseRejoin(conn, name, "malformed name", now);
    if (throttle_.HeldBack(s.address, name, now)) return RefuseRejoin(conn, name, "held back after failed logins", now);
    if (!addressLimits_.MayQueue(s.address)) return RefuseRejoin(conn, name, "too many logins of its address wait", now);
    if (req.login.watch) {
        if (!WatcherCanComeBack(name, req.threadIndex)) return RefuseRejoin(conn, name, "no such watch", now);
    } else {
        auto it = byName_.find(name);
        Player* p = it == byName_.end() ? nullptr : PlayerById(it->second);
        Table* t = p ? TableOf(*p) : nullptr;
        if (!t || t->threadIndex != req.threadIndex) return RefuseRejoin(conn, name, "no such hand", now);
    }
    s.watch = req.login.watch;
    LoginJob job;
    job.name = name;
    job.credential = req.login.credential;
    job.takeLease = !req.login.watch;
    // Kept so FinishRejoin can repeat the hand check once the verdict returns.
    s.rejoinThread = req.threadIndex;
    Submit(conn, s, std::move(job), true);
}

void ServerCore::CompleteLogins(Ms now) {
    // verdicts_ is a reused buffer, so it is emptied before the backend fills it.
    verdicts_.clear();
    backend_.TakeVerdicts(verdicts_);
    for (const LoginVerdict& v : verdicts_) {
        auto t = tickets_.find(v.ticket);
        if (t == tickets_.end()) continue;  // its connection is gone
        const ConnId conn = t->second;
        auto it = sessions_.find(conn);
        // The session is gone, or it has since submitted a newer ticket. The old entry is simply
        // dropped.
        if (it == sessions_.end() || it->second.ticket != v.ticket) {
            tickets_.erase(t);
            continue;
        }
        Session& s = it->second;
        // Released before the closing check, so a session that is already closing still frees its
        // address's queue slot.
        ForgetTicket(s, v.created, now);
        // A session already set to close gets no reply at all.
        if (s.closeAt >= 0) continue;
        if (s.rejoin) {
            FinishRejoin(conn, s, v, now);
        } else {
            FinishLogin(conn, s, v, now);
        }
    }
    // Seating and rejoining mark tables as changed. They are all saved in one pass after every
    // verdict has been handled.
    SaveChangedTables();
}

void ServerCore::FinishLogin(ConnId conn, Session& s, const LoginVerdict& v, Ms now) {
    // A copy of the name, not a reference into the session.
    const std::string name = s.loginName;
    switch (v.result) {
        case AuthResult::Accepted:
            if (v.created) log_.Info("account ", name, " created");
            break;
        case AuthResult::UnknownAccount:
            // Not a guess: a new name from an address that made its share of accounts.
            if (s.creationWithheld)
                return Refuse(conn, name, pr::login_reply::kIdentityFailed, "its address made its share of accounts", now);
            // Counted failures feed throttle_.HeldBack, which refuses further tries from this
            // address and name in both login handlers.
            throttle_.NoteFailure(s.address, name, now);
            return Refuse(conn, name, pr::login_reply::kIdentityFailed,
                          config_.openRegistration ? "empty credential" : "unknown account", now);
        case AuthResult::WrongCredential:
            throttle_.NoteFailure(s.address, name, now);
            return Refuse(conn, name, pr::login_reply::kIdentityFailed, "wrong credential", now);
        // A store failure is not the client's fault, so it is not counted by the throttle.
        case AuthResult::StoreFailed:
            return Refuse(conn, name, pr::login_reply::kGameRefused, "account store failed", now);
    }
    // Watchers are handled before the seated-elsewhere check, so an account playing at another
    // server may still watch here.
    if (s.watch) return FinishWatcherLogin(conn, s, v.account, now);
    if (v.seatedElsewhere) return Refuse(conn, name, pr::login_reply::kGameRefused, "plays at another server", now);
    Account account = v.account;
    if (account.club.empty()) account.club = kDefaultClub;  // an account made before clubs were given
    // The account already has a player here: it keeps its seat and only changes connection.
    if (auto existing = byName_.find(account.name); existing != byName_.end())
        return LogInAgain(conn, s, *PlayerById(existing->second), account, now);

    ++account.logins;
    backend_.CountVisit(account.id, 1, 0);
    Player p;
    p.id = nextPlayerId_++;
    p.account = account;
    p.conn = conn;
    p.timeLimit = true;
    p.keepAliveOn = true;
    const std::uint64_t pid = p.id;
    players_[pid] = std::move(p);
    byName_[account.name] = pid;
    s.player = pid;
    // The player was moved into the map, so from here on it is used only through the map's entry.
    Player& player = players_[pid];
    SendTo(player, pr::BuildLoginReply(pr::login_reply::kAccepted, static_cast<std::uint8_t>(config_.turnSeconds),
                                       config_.pageUrl));
    log_.Info("player ", account.name, " logged in");
    // The client gets its accepted reply before its seat is chosen and announced.
    SeatHuman(player, now);
}

// The same account again: the newer connection takes the seat over.
void ServerCore::LogInAgain(ConnId conn, Session& s, Player& p, const Account& account, Ms now) {
    // The earlier connection is told why it is being dropped before it is detached.
    if (p.conn) {
        SendToConn(*p.conn, pr::BuildForcedLeave("您的帐号已在别处登录，本次连接已断开！"));
        Detach(*p.conn, now, kCloseBackstopMs);
    }
    p.conn = conn;
    s.player = p.id;
    // Ends any hold on the seat that began when the player dropped.
    p.heldUntil = -1;
    // As booked: another server may have settled hands of this account meanwhile.
    p.account = account;
    ++p.account.logins;
    backend_.CountVisit(p.account.id, 1, 0);
    p.timeLimit = true;
    p.keepAliveOn = true;
    // These flags belong to the client the player had before, so the new client starts with all of
    // them cleared.
    p.shuffleArmed = p.shuffleRequested = p.seatBitsZeroed = false;
    SendTo(p, pr::BuildLoginReply(pr::login_reply::kAccepted, static_cast<std::uint8_t>(config_.turnSeconds),
                                  config_.pageUrl));
    log_.Info("player ", p.account.name, " logged in again; the earlier connection was sent away");
    if (Table* t = TableOf(p)) {
        CancelReseat(*t);
        SendTableState(p);
        // Gives the new client its turn again, allowing the time a packet takes through its pump.
        if (t->inHand && t->turn == p.seat) ScheduleTurn(*t, now, kDispatchMs);
    }
}

// An unknown account is counted and reported the same way as a wrong credential, so a rejoin does
// not reveal which names exist.
void ServerCore::FinishRejoin(ConnId conn, Session& s, const LoginVerdict& v, Ms now) {
    const std::string name = s.loginName;
    if (v.result == AuthResult::WrongCredential || v.result == AuthResult::UnknownAccount) {
        throttle_.NoteFailure(s.address, name, now);
        return RefuseRejoin(conn, name, "wrong credential", now);
    }
    if (v.result != AuthResult::Accepted) return RefuseRejoin(conn, name, "account store failed", now);
    if (v.seatedElsewhere) return RefuseRejoin(conn, name, "plays at another server", now);
    if (s.watch) return FinishWatcherRejoin(conn, s, now);
    // The table may have moved on while the credential was checked.
    auto it = byName_.find(name);
    Player* p = it == byName_.end() ? nullptr : PlayerById(it->second);
    Table* t = p ? TableOf(*p) : nullptr;
    if (!t || t->threadIndex != s.rejoinThread) return RefuseRejoin(conn, name, "no such hand any more", now);
    // Unlike LogInAgain, the old connection gets no message and is closed at once, with no
    // backstop.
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
    // While the table is paused after a restart, no turn is scheduled; the pause itself waits for
    // the dropped players.
    if (t->inHand && t->turn == p->seat && !Paused(*t, now)) ScheduleTurn(*t, now, kDispatchMs);
    if (!t->inHand) {
        // Between hands the client learns how the hand it missed ended (its settlement
        // opens the ready countdown), and its time to declare ready starts now.
        if (p->missedHandOver) SendTo(*p, *p->missedHandOver);
        // Only a player still waiting to declare ready gets its countdown restarted.
        if (p->awaitingReadySince >= 0) p->awaitingReadySince = now;
    }
    // Cleared whether it was sent or not: during a hand the missed hand-over is stale.
    p->missedHandOver.reset();
    MaybeStartHand(*t, now);
}

}  // namespace zindle::server

// The sweep that runs ten times a second: connections that overstayed, seats whose grace
// ran out, turns that ran out or belong to a bot, and the tables between hands.

#include "server/server_core.h"

#include "server/core/pace.h"

#include <algorithm>

namespace zindle::server {

namespace {
constexpr Ms kSweepEveryMs = 10000;  // forgotten login failures are swept this often
constexpr Ms kLeaseCheckMs = 1000;   // who plays here is looked at this often ...
constexpr Ms kLeaseRenewMs = 20000;  // ... and told to the database when it changed or this long passed
}  // namespace

void ServerCore::Tick(Ms now) {
    SweepConnections(now);
    std::vector<int>& tableIds = tableIds_;
    tableIds.clear();
    for (auto& [id, t] : tables_) tableIds.push_back(id);
    for (int id : tableIds) {
        Table* t = FreeLapsedSeats(id, now);
        if (!t) continue;
        ForgetLapsedWatchers(*t, now);
        if (t->inHand) {
            RunTurn(*t, now);
            continue;
        }
        BotsBetweenHands(*t, now);
        MaybeStartHand(*t, now);
    }
    if (now - lastSweep_ >= kSweepEveryMs) {
        lastSweep_ = now;
        throttle_.Sweep(now);
        addressLimits_.Sweep(now);
    }
    if (now - lastLeaseCheck_ >= kLeaseCheckMs) {
        lastLeaseCheck_ = now;
        KeepLeases(now);
    }
    SaveChangedTables();
}

// The accounts that play here keep their seat leases; one that left frees its lease
// within a second, so that it can sit down at another server of the database.
void ServerCore::KeepLeases(Ms now) {
    std::vector<std::int64_t> ids;
    for (const auto& [id, p] : players_)
        if (!p.bot && !p.watcher && p.account.id != 0) ids.push_back(p.account.id);
    std::sort(ids.begin(), ids.end());
    if (ids == leaseIds_ && !leftSinceLeases_ && now - lastLeaseRenew_ < kLeaseRenewMs) return;
    leftSinceLeases_ = false;
    leaseIds_ = ids;
    lastLeaseRenew_ = now;
    backend_.KeepLeases(std::move(ids));
}

// Backstop closes, the login window, missing keep-alives and players who never declare
// ready.
void ServerCore::SweepConnections(Ms now) {
    std::vector<ConnId>& toClose = closing_;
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
        if (s.player == 0 && now - s.openedAt >= limit) {
            log_.Limited(LogLevel::Info, "login-window", "connection ", conn, " did not log in in time; closed");
            toClose.push_back(conn);
            continue;
        }
        Player* p = PlayerById(s.player);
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
        it->second.closeAt = now;  // nothing more counts from it
        transport_.Close(conn);
        OnDisconnect(conn, now);
    }
}

ServerCore::Table* ServerCore::FreeLapsedSeats(int tableId, Ms now) {
    for (int s = 0; s < 3; ++s) {
        auto it = tables_.find(tableId);
        if (it == tables_.end()) return nullptr;
        Player* p = PlayerAt(it->second, s);
        if (p && !p->bot && !p->conn && p->heldUntil >= 0 && now >= p->heldUntil)
            FreeSeat(it->second, s, now, "did not come back");
    }
    auto it = tables_.find(tableId);
    return it == tables_.end() ? nullptr : &it->second;
}

void ServerCore::RunTurn(Table& t, Ms now) {
    if (t.resumedUntil >= 0) {
        if (Paused(t, now)) return;
        // Everybody is back (or the wait is over): the turn starts afresh.
        t.resumedUntil = -1;
        ScheduleTurn(t, now, core::kDispatchMs);
    }
    Player* p = PlayerAt(t, t.turn);
    if (p && p->bot && p->botCallAt >= 0 && now >= p->botCallAt) {
        BotCalls(t, *p, now);
    } else if (p && !p->bot && t.turnDeadline >= 0 && now >= t.turnDeadline) {
        log_.Debug("player ", p->account.name, " ran out of time");
        ApplyCall(t, t.turn, Call{}, now);
    }
}

}  // namespace zindle::server

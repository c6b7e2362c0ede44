// Restart: every table is handed to the backend as a record after each change, and a
// restarted server takes the records of its previous run up again. Its players are held
// as dropped, and no turn runs out while they are away after the restart.

#include "server/server_core.h"

#include <cstdio>
#include <cstdlib>

namespace zindle::server {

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

std::string ServerCore::NewHandUid() {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(uidRng_()),
                  static_cast<unsigned long long>(uidRng_()));
    return buf;
}

bool ServerCore::Paused(const Table& t, Ms now) {
    if (t.resumedUntil < 0) return false;
    if (now >= t.resumedUntil) return false;
    for (std::uint64_t id : t.seats) {
        auto it = players_.find(id);
        if (it != players_.end() && !it->second.bot && !it->second.conn) return true;
    }
    return false;
}

void ServerCore::Resume(const std::vector<TableRecord>& records, const std::map<std::string, Account>& accounts, Ms now) {
    for (const TableRecord& r : records) {
        if (tables_.count(r.id)) continue;
        Table t;
        t.id = r.id;
        t.handsPlayed = r.handsPlayed;
        t.inHand = r.inHand;
        t.threadIndex = r.threadIndex;
        t.handUid = r.handUid;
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
        for (int s = 0; s < 3; ++s) anyHuman |= SeatFromRecord(t, s, r.seats[s], accounts, now);
        if (!anyHuman) {
            for (std::uint64_t id : t.seats) players_.erase(id);
            backend_.DropTable(t.id);
            continue;
        }
        if (t.inHand) ResumeHand(t, now);
        nextTableId_ = std::max(nextTableId_, t.id + 1);
        const int id = t.id;
        tables_[id] = std::move(t);
        log_.Info("table ", id, " taken up again", tables_[id].inHand ? " in hand " : "",
                  tables_[id].inHand ? std::to_string(tables_[id].threadIndex) : std::string());
        Changed(tables_[id]);
    }
    SaveChangedTables();
}

// True when a person sits down (held as dropped until the client rejoins).
bool ServerCore::SeatFromRecord(Table& t, int s, const SeatRecord& seat, const std::map<std::string, Account>& accounts,
                                Ms now) {
    t.vacantSince[s] = now;
    if (seat.kind == SeatRecord::Kind::Empty) return false;
    Player p;
    p.id = nextPlayerId_++;
    p.table = t.id;
    p.seat = s;
    p.ready = seat.ready;
    const bool human = seat.kind == SeatRecord::Kind::Human;
    if (human) {
        const auto a = accounts.find(seat.name);
        if (a == accounts.end() || byName_.count(seat.name)) return false;
        p.account = a->second;
        p.heldUntil = now + std::max(config_.graceMs, config_.resumeWaitMs);
        p.timeLimit = true;
        // The client keeps quiet during a hand and sends keep-alives between hands.
        p.keepAliveOn = !t.inHand;
        byName_[seat.name] = p.id;
    } else {
        p.bot = true;
        p.account = seat.bot;
        p.account.name = seat.name;
        if (!p.ready) p.botReadyAt = now + RandomMs(1000, 3000);
        if (seat.name.rfind("bot", 0) == 0) {
            const int n = std::atoi(seat.name.c_str() + 3);
            nextBotNumber_ = std::max(nextBotNumber_, n + 1);
        }
    }
    t.seats[s] = p.id;
    t.vacantSince[s] = -1;
    players_[p.id] = std::move(p);
    return human;
}

// The bots learn again what they knew: every call of the hand so far, judged again. The
// turn waits for its players unless nobody sits in it any more.
void ServerCore::ResumeHand(Table& t, Ms now) {
    for (const RecordedCall& c : t.calls) {
        Call call;
        call.kind = static_cast<CallKind>(c.kind);
        call.kinds = c.kinds;
        BotsHear(t, call, Judge(t.hand, call));
    }
    if (!PlayerAt(t, t.turn)) {
        AbortHand(t, now);
    } else {
        t.resumedUntil = now + config_.resumeWaitMs;
        t.turnDeadline = -1;
    }
}

}  // namespace zindle::server

// Seats: who sits where, what each client is told about the others, and what happens
// when a seat empties or a player runs out of coins.

#include "server/server_core.h"

#include "protocol/server_messages.h"
#include "server/core/pace.h"

namespace zindle::server {

namespace pr = zindle::protocol;
using core::kBotCoins;
using core::kCloseBackstopMs;
using core::SeatBit;

// Tells one receiver about the player at one seat. Nothing is sent to bots or for an empty seat.
// Negative points and coins go out as 0, and credit is always 100. The packet carries both the
// subject's seat bit and the receiver's own seat bit.
void ServerCore::SendInfoOfSeat(Table& t, int seat, Player& receiver) {
    Player* subject = PlayerAt(t, seat);
    if (!subject || receiver.bot) return;
    const Account& a = subject->account;
    pr::PlayerInfoFields f;
    f.nick = a.nick;
    f.face = a.face;
    f.sex = static_cast<std::uint8_t>(a.sex);
    f.area = a.area;
    f.points = static_cast<std::uint64_t>(std::max<std::int64_t>(a.points, 0));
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
    SendTo(receiver, pr::BuildPlayerInfo(f, SeatBit(receiver.seat)));
}

// Sent to every other seated player, then to the watchers; the subject itself is skipped.
void ServerCore::BroadcastInfoOfSeat(Table& t, int seat) {
    for (int r = 0; r < 3; ++r)
        if (Player* receiver = PlayerAt(t, r); receiver && r != seat) SendInfoOfSeat(t, seat, *receiver);
    TellWatchersSeat(t, seat);
}

void ServerCore::SendTableState(Player& p) {
    Table* t = TableOf(p);
    if (!t) return;
    SendInfoOfSeat(*t, p.seat, p);  // its own first: it carries the receiver's seat
    for (int s = 0; s < 3; ++s)
        if (s != p.seat) SendInfoOfSeat(*t, s, p);
    // During a hand, a call result that names the turn seat as both caller and next seat tells the
    // client whose turn it is.
    if (t->inHand) {
        pr::CallResultFields open;
        open.callerSeatBit = SeatBit(t->turn);
        open.nextSeatBit = SeatBit(t->turn);
        SendTo(p, pr::BuildCallResult(open));
    }
}

// The fullest table with people and a free seat, then one where a bot can make room,
// else a new table.
ServerCore::Table& ServerCore::TableForNewcomer(int* seat, Ms now) {
    auto humans = [&](const Table& t) {
        int n = 0;
        for (std::uint64_t id : t.seats)
            if (Player* q = PlayerById(id); q && !q->bot) ++n;
        return n;
    };
    Table* best = nullptr;
    int bestHumans = 0;
    for (auto& [id, t] : tables_) {
        const int h = humans(t);
        // A table must have strictly more humans than the best so far. Tables without humans are
        // never picked here, and ties go to the earlier table. For example, with one table of 1
        // human and one of 2, both with a free seat, the second wins. bestHumans rises only when a
        // free seat is found.
        if (h <= bestHumans) continue;
        for (int s = 0; s < 3; ++s)
            if (t.seats[s] == 0) {
                best = &t;
                *seat = s;
                bestHumans = h;
                break;
            }
    }
    if (best) return *best;
    // Second choice: the first table between hands that has a human and a bot; the bot's seat is
    // returned for SeatHuman to take over.
    for (auto& [id, t] : tables_) {
        if (t.inHand || humans(t) == 0) continue;
        for (int s = 0; s < 3; ++s)
            if (Player* q = PlayerAt(t, s); q && q->bot) {
                *seat = s;
                return t;
            }
    }
    // A new table starts with every seat vacant since now, and the newcomer takes seat 0.
    Table t;
    t.id = nextTableId_++;
    t.vacantSince = {now, now, now};
    *seat = 0;
    log_.Info("table ", t.id, " opened");
    return tables_[t.id] = t;
}

void ServerCore::SeatHuman(Player& p, Ms now) {
    int seat = -1;
    Table& t = TableForNewcomer(&seat, now);
    if (Player* bot = PlayerAt(t, seat)) {
        log_.Info("bot ", bot->account.name, " makes room for ", p.account.name);
        // Erasing the bot is enough, because its seat is overwritten just below.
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
    // Checked last, so a newcomer below the stake is seated, told, and then freed by OutOfCoins.
    if (p.account.coins < static_cast<std::int64_t>(config_.stake)) OutOfCoins(t, now);
}

// Drops a planned reseat after the hand. Any client that had already zeroed its seat bits gets the
// full table state again.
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

// The name and bot flag are copied because the player is erased midway. Freeing a seat during a
// hand abandons the hand. If no human remains, the table is closed and erased, and t must not be
// used afterwards.
void ServerCore::FreeSeat(Table& t, int seat, Ms now, const char* reason) {
    Player* p = PlayerAt(t, seat);
    if (!p) return;
    const std::string name = p->account.name;
    const bool bot = p->bot;
    if (t.inHand) AbortHand(t, now);
    t.seats[seat] = 0;
    t.vacantSince[seat] = now;
    log_.Info(bot ? "bot " : "player ", name, " left table ", t.id, " (", reason, ")");
    Changed(t);
    if (!bot) {
        if (p->conn) Detach(*p->conn, now, kCloseBackstopMs);
        byName_.erase(name);
        leftSinceLeases_ = true;  // its lease is freed even if it came and went between two looks
    }
    players_.erase(p->id);
    TellDeparture(t, name, now);
    CancelReseat(t);

    bool anyHuman = false;
    for (std::uint64_t id : t.seats)
        if (Player* q = PlayerById(id); q && !q->bot) anyHuman = true;
    if (!anyHuman) {
        EndWatching(t, now);
        for (std::uint64_t id : t.seats) players_.erase(id);
        log_.Info("table ", t.id, " closed");
        backend_.DropTable(t.id);
        tables_.erase(t.id);
    }
}

// Sent only to seated humans; watchers get the same packet separately.
void ServerCore::TellDeparture(Table& t, const std::string& name, Ms now) {
    const pr::Packet left = pr::BuildPlayerLeft(name, config_.antiCheatRoom, false);
    for (int s = 0; s < 3; ++s) {
        Player* q = PlayerAt(t, s);
        if (!q || q->bot) continue;
        SendTo(*q, left);
        // The client restarts its keep-alive and, with its time limit on, its ready countdown;
        // its silence so far was not its fault.
        q->keepAliveOn = true;
        if (q->conn)
            if (auto sit = sessions_.find(*q->conn); sit != sessions_.end()) sit->second.lastHeard = now;
        if (q->timeLimit) {
            q->timeLimit = false;
            q->awaitingReadySince = now;
        }
        q->shuffleArmed = false;
    }
    TellWatchersDeparture(t, left, now);
}

// Every seated player must declare ready again. Bots do so at a random time 2 to 5 seconds later.
void ServerCore::AbortHand(Table& t, Ms now) {
    log_.Info("hand ", t.threadIndex, " at table ", t.id, " abandoned");
    Changed(t);
    t.inHand = false;
    t.turn = -1;
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s)) {
            p->ready = false;
            p->awaitingReadySince = -1;
            if (p->bot) p->botReadyAt = now + RandomMs(2000, 5000);
        }
}

// Bots below ten stakes are topped up: with a stake of 100, a bot holding 999 gets kBotCoins. A
// human below the stake is marked as leaving. If it still holds some coins, it is also marked for
// changing room. With a stake of 100, 40 coins sets both bits and 0 coins sets only leaving.
void ServerCore::OutOfCoins(Table& t, Ms now) {
    std::uint8_t leaving = 0;
    std::uint8_t changeRoom = 0;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        if (!p) continue;
        if (p->bot) {
            if (p->account.coins < static_cast<std::int64_t>(config_.stake) * 10) p->account.coins = kBotCoins;
            continue;
        }
        if (p->account.coins >= static_cast<std::int64_t>(config_.stake)) continue;
        leaving |= SeatBit(s);
        if (p->account.coins > 0) changeRoom |= SeatBit(s);
    }
    if (leaving == 0) return;
    Broadcast(t, pr::BuildOutOfCoins(leaving, changeRoom));
    const int tableId = t.id;
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s); p && !p->bot) p->shuffleArmed = false;
    for (int s = 0; s < 3; ++s) {
        if (!(leaving & SeatBit(s))) continue;
        // Looked up again on each pass, because FreeSeat can close and erase the table.
        auto it = tables_.find(tableId);
        if (it == tables_.end()) break;
        FreeSeat(it->second, s, now, "out of coins");
    }
}

}  // namespace zindle::server

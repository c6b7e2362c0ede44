// Hands: the start (the announced reseating, the table's status, the deal and the
// opening draw), each call judged and scored, and the end with its settlement.

#include "server/server_core.h"

#include "protocol/builders.h"
#include "protocol/server_messages.h"
#include "protocol/tile_codes.h"
#include "server/core/pace.h"
#include "server/ready_deals.h"

namespace zindle::server {

namespace pr = zindle::protocol;
using core::kDispatchMs;
using core::kHandStartShowMs;
using core::kTileResultMs;
using core::kWinResultMs;
using core::SeatBit;

namespace {
constexpr int kMaxTurns = 100;  // a hand never runs longer than this
}  // namespace

// The hand starts only when all three seats are taken and ready; human players must also have a
// connection, bots need none.
void ServerCore::MaybeStartHand(Table& t, Ms now) {
    if (t.inHand) return;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        if (!p || !p->ready || (!p->bot && !p->conn)) return;
    }
    StartHand(t, now);
}

void ServerCore::StartHand(Table& t, Ms now) {
    // The reseat flag is cleared whether or not the reseat took place, so an announcement applies
    // to one hand only.
    const bool reseated = t.reseatAfterHand && ReseatAsAnnounced(t);
    t.reseatAfterHand = false;
    // A watcher looks from a seat: it is told who sits where now.
    if (reseated) TellWatchersTable(t);
    SendTableStatus(t, reseated);
    OpenHand(t);
    const int first = OpeningDraw(t);
    log_.Info("hand ", t.threadIndex, " starts at table ", t.id);

    t.turn = first;
    pr::CallResultFields open;
    open.callerSeatBit = SeatBit(first);
    open.nextSeatBit = SeatBit(first);
    Broadcast(t, pr::BuildCallResult(open));
    ScheduleTurn(t, now, kHandStartShowMs + kDispatchMs);
}

// Only players whose clients gave up their seat numbers can be moved; true when anybody was.
bool ServerCore::ReseatAsAnnounced(Table& t) {
    // Relies on all three seats being filled, as MaybeStartHand requires. Movable seats swap their
    // players among themselves and the others stay put. With seats 0 and 2 movable and the shuffle
    // giving [2, 0], those two players change places. The shuffle may also leave the order as it
    // was, and then false is returned.
    std::vector<int> movable;
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s); p->bot || p->seatBitsZeroed) movable.push_back(s);
    std::vector<int> order = movable;
    std::shuffle(order.begin(), order.end(), rng_);
    std::array<std::uint64_t, 3> seats = t.seats;
    for (std::size_t i = 0; i < movable.size(); ++i) seats[movable[i]] = t.seats[order[i]];
    const bool reseated = seats != t.seats;
    t.seats = seats;
    for (int s = 0; s < 3; ++s) PlayerAt(t, s)->seat = s;
    // Clients that gave up their seat numbers get the full table state again, and the flag is
    // cleared for them.
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        if (p->bot || !p->seatBitsZeroed) continue;
        p->seatBitsZeroed = false;
        SendTableState(*p);
    }
    return reseated;
}

// The status before the deal; it may announce a reseating after this hand, but only when
// every client's countdown will declare it ready (the clients that give up their seat
// numbers).
void ServerCore::SendTableStatus(Table& t, bool reseated) {
    // With reseatPercent 30, an announcement is possible when the draw from 0..99 falls below 30.
    bool canAnnounce = config_.reseatPercent > 0 && RandomMs(0, 99) < config_.reseatPercent;
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s); !p->bot && !p->timeLimit) canAnnounce = false;
    t.reseatAfterHand = canAnnounce;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        if (p->bot) continue;
        SendTo(*p, pr::BuildTableStatus(t.reseatAfterHand, reseated, config_.multiplier));
        // timeLimit, set at the deal, is consumed here: it arms the shuffle and requests it when a
        // reseat has been announced.
        if (p->timeLimit) {
            p->timeLimit = false;
            p->shuffleArmed = true;
            if (t.reseatAfterHand) p->shuffleRequested = true;
        }
    }
    SendToWatchers(t, pr::BuildTableStatus(t.reseatAfterHand, reseated, config_.multiplier));
}

// Deals a new hand with a fresh thread index and uid and resets every seat's score, streak and
// wrong flag, along with the misses and turns.
void ServerCore::OpenHand(Table& t) {
    t.hand = DealReadyHand(rng_);
    t.threadIndex = nextThreadIndex_++;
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
}

// One tile each, from seat (hand number mod 3) on; the highest rank calls first, then the
// higher suit, then the earlier draw. Returns the seat that calls first.
int ServerCore::OpeningDraw(Table& t) {
    // A full wall holds each kind kCopies times; after the shuffle, the first three tiles are the
    // draws.
    std::vector<int> wall(kKinds * kCopies);
    for (int i = 0; i < kKinds * kCopies; ++i) wall[i] = i / kCopies;
    std::shuffle(wall.begin(), wall.end(), rng_);
    std::array<pr::OpeningDraw, 3> draws{};
    int first = -1;
    int bestKey = -1;
    for (int i = 0; i < 3; ++i) {
        // The order rotates with the hands played: after 4 hands the draws go to seats 1, 2, 0.
        const int seat = (t.handsPlayed + i) % 3;
        const int kind = wall[i];
        draws[i] = {SeatBit(seat), pr::EncodeTile(kind)};
        // Rank first, then suit. Kind 13 (rank 4, suit 1) has key 13 and kind 22 (rank 4, suit 2)
        // has key 14, so kind 22 wins. Because the comparison is strict, an equal key leaves the
        // earlier draw first.
        const int key = (kind % 9) * 3 + kind / 9;
        if (key > bestKey) {
            bestKey = key;
            first = seat;
        }
    }
    const pr::Packet start = pr::BuildHandStart(draws, t.threadIndex);
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        // Every seat's ready flag is cleared. Bots reset their brains and get no packet; human
        // players are sent the deal and have their time limit set.
        p->ready = false;
        p->awaitingReadySince = -1;
        if (p->bot) {
            p->brain.NewHand();
            continue;
        }
        SendTo(*p, start);
        p->timeLimit = true;
        p->keepAliveOn = false;
    }
    TellWatchersHandStart(t, start);
    return first;
}

// Bots get a call time and no deadline. A dropped human player gets droppedTurnMs with no client
// delay. A connected one gets the delay plus the turn time plus the margin: with a 500 ms delay,
// 20 s and a 2000 ms margin, the deadline is now + 22500.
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

// Scores the call into the table and the result packet; returns how long the client
// shows its result.
Ms ServerCore::ScoreCall(Table& t, int seat, const Call& call, const Verdict& v, pr::CallResultFields& f) {
    switch (call.kind) {
        case CallKind::Tile: {
            const int k = call.kinds.front();
            t.called[k] = true;
            f.kind = pr::kCallTile;
            f.tileCodes = {pr::EncodeTile(k)};
            if (v.right) {
                t.score[seat] += kPointsPerTile * v.count;
                ++t.streak[seat];
                f.count = static_cast<std::uint8_t>(v.count);
                f.firstPlace = static_cast<std::uint8_t>(v.firstPlace);
                f.score = static_cast<std::uint32_t>(t.score[seat]);
            } else {
                t.streak[seat] = 0;
                t.wrong[seat] = true;
            }
            return kTileResultMs;
        }
        case CallKind::Win:
            f.kind = pr::kCallWin;
            for (int k : call.kinds) f.tileCodes.push_back(pr::EncodeTile(k));
            f.count = static_cast<std::uint8_t>(call.kinds.size());
            if (v.right) {
                t.winner = seat;
            } else {
                t.streak[seat] = 0;
                t.wrong[seat] = true;
            }
            return kWinResultMs;
        case CallKind::Pass:
            f.kind = pr::kCallPass;
            t.streak[seat] = 0;
            return 0;
    }
    return 0;
}

void ServerCore::ApplyCall(Table& t, int seat, const Call& call, Ms now) {
    const Verdict v = Judge(t.hand, call);
    t.calls.push_back(RecordedCall{seat, static_cast<int>(call.kind), call.kinds});
    Changed(t);
    pr::CallResultFields f;
    f.callerSeatBit = SeatBit(seat);
    f.right = v.right;
    // The dispatch time plus the result's show time becomes the client delay for the next turn.
    const Ms pause = kDispatchMs + ScoreCall(t, seat, call, v, f);
    const bool rightCall = call.kind != CallKind::Pass && v.right;
    // Computed after ScoreCall, because the award reads the streak and wrong flag that ScoreCall
    // has just updated.
    f.award = AwardFor(call.kind, v.right, t.streak[seat], !t.wrong[seat]);
    // Only a right tile or win call resets the run of misses; a pass or a wrong call extends it.
    t.misses = rightCall ? 0 : t.misses + 1;
    ++t.turns;
    const int next = (seat + 1) % 3;
    f.nextSeatBit = SeatBit(next);
    Broadcast(t, pr::BuildCallResult(f));
    if (Player* caller = PlayerAt(t, seat); caller && caller->bot && rightCall && RandomMs(0, 99) < kBotBanterPercent) {
        BotChat(t, *caller, 2);
    }
    BotsHear(t, call, v);
    // The hand ends on a winner, on kMissesToEnd consecutive misses, or at kMaxTurns; fiveMisses
    // is passed as true whenever there is no winner.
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
        // The hand's points are the seat's score gain plus kWinCallPoints for the winner. Right
        // tile calls of 1 and 2 copies plus the winning call give 3 × kPointsPerTile +
        // kWinCallPoints.
        seats[s].handPoints = t.score[s] - kStartingHandScore + (t.winner == s ? kWinCallPoints : 0);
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
        // The in-memory accounts are updated with the same helpers the store is described as using
        // for booking.
        a.coins = CoinsAfter(a.coins, rows[s].finalScore);
        a.points = PointsAfter(a.points, rows[s].finalScore);
        a.level = LevelForPoints(a.points);
        if (rows[s].finalScore > 0) ++a.wins;
        if (rows[s].finalScore < 0) ++a.losses;
        // Only human players go into the settlement; bots' accounts are not booked.
        if (!p->bot) settlement.rows.push_back(SettlementRow{a.id, rows[s].finalScore});
        f.rows[s] = {SeatBit(s), rows[s].game, rows[s].finalScore, t.winner == s,
                     static_cast<std::uint8_t>(a.level)};
        if (log_.Enabled(LogLevel::Info)) summary += " " + a.name + "=" + std::to_string(rows[s].finalScore);
    }
    const pr::Packet over = pr::BuildHandOver(f);
    Broadcast(t, over);
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(t, s); p && !p->bot && !p->conn) p->missedHandOver = over;
    NoteWatchersMissedHandOver(t, over);
    log_.Info("hand ", t.threadIndex, " at table ", t.id, " over:", summary);

    t.inHand = false;
    t.turn = -1;
    t.turnDeadline = -1;
    // Increasing handsPlayed rotates the order of the next opening draw.
    ++t.handsPlayed;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        p->ready = false;
        p->lastHandOverAt = now;
        if (p->bot) {
            // Bots declare ready 4 to 8 s later and chat with a 20% chance; for human players, the
            // wait for ready starts now.
            p->botReadyAt = now + RandomMs(4000, 8000);
            if (RandomMs(0, 99) < 20) BotChat(t, *p, 1);
        } else {
            p->awaitingReadySince = now;
        }
    }
    // The hand is booked together with the table as it is now, so a restart finds either
    // the hand still open or the hand over and paid, never paid and still open.
    t.dirty = false;
    backend_.Settle(std::move(settlement), RecordOf(t));
    OutOfCoins(t, now);
}

}  // namespace zindle::server

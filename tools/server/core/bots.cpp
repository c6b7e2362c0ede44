// Bots: they take seats that stayed empty, declare ready, hear every call of the hand,
// make their own calls after a while of thinking and chat now and then.

#include "server/server_core.h"

#include "protocol/server_messages.h"
#include "server/core/pace.h"

namespace zindle::server {

namespace pr = zindle::protocol;
using core::kBotCoins;

namespace {
const char* kBotNicks[] = {"清风", "明月", "山居客", "老茶", "竹影", "小桥", "流水", "青松", "白云", "听雨"};
const char* kBotAreas[] = {"北京", "上海", "杭州", "苏州", "成都", "广州", "西安", "南京"};
}  // namespace

// The bot's id, name and account id come from counters, so each bot gets its own. Nick, area and
// points are random, the level follows the points, and the bot declares ready 1 to 3 s after
// sitting down.
void ServerCore::SeatBot(Table& t, int seat, Ms now) {
    Player b;
    b.id = nextPlayerId_++;
    b.bot = true;
    const int n = nextBotNumber_++;
    b.account.id = 0x7F0000 + n;
    b.account.name = "bot" + std::to_string(n);
    b.account.nick = kBotNicks[static_cast<std::size_t>(RandomMs(0, std::size(kBotNicks) - 1))];
    b.account.area = kBotAreas[static_cast<std::size_t>(RandomMs(0, std::size(kBotAreas) - 1))];
    PickFace(b.account);
    b.account.club = "机器人";
    b.account.coins = kBotCoins;
    b.account.points = RandomMs(0, 5000);
    b.account.level = LevelForPoints(b.account.points);
    b.table = t.id;
    b.seat = seat;
    b.botReadyAt = now + RandomMs(1000, 3000);
    const std::uint64_t id = b.id;
    // b has been moved from, so the rest of the method reaches the bot through players_.
    players_[id] = std::move(b);
    t.seats[seat] = id;
    // -1 marks the seat as no longer vacant, which stops BotsBetweenHands from filling it again.
    t.vacantSince[seat] = -1;
    CancelReseat(t);
    BroadcastInfoOfSeat(t, seat);
    log_.Info("bot ", players_[id].account.name, " sits at table ", t.id);
    Changed(t);
}

// Between hands the bots declare ready when their time comes, and fill seats that stayed
// empty.
void ServerCore::BotsBetweenHands(Table& t, Ms now) {
    // Bots already seated count toward maxBotsPerTable before any new one is seated.
    int bots = 0;
    for (int s = 0; s < 3; ++s) {
        Player* p = PlayerAt(t, s);
        if (!p || !p->bot) continue;
        ++bots;
        if (!p->ready && p->botReadyAt >= 0 && now >= p->botReadyAt) {
            p->ready = true;
            // Clearing botReadyAt makes the ready broadcast happen only once per wait.
            p->botReadyAt = -1;
            Broadcast(t, pr::BuildPlayerReady(p->account.name, true));
            Changed(t);
        }
    }
    for (int s = 0; s < 3 && bots < config_.maxBotsPerTable; ++s) {
        // A seat is filled only when it is empty, its vacancy time is set and it has been empty
        // for botDelayMs. With a 5000 ms delay and a seat vacant since 10000, a bot sits at 15000
        // or later.
        if (t.seats[s] != 0 || t.vacantSince[s] < 0 || now - t.vacantSince[s] < config_.botDelayMs) continue;
        SeatBot(t, s, now);
        ++bots;
    }
}

void ServerCore::BotsHear(Table& t, const Call& call, const Verdict& v) {
    for (std::uint64_t id : t.seats) {
        Player* b = PlayerById(id);
        if (!b || !b->bot) continue;
        if (call.kind == CallKind::Tile && !call.kinds.empty()) b->brain.OnTileCall(call.kinds.front(), v.right, v.count);
        // Only wrong win calls are recorded, since a right one ends the hand in ApplyCall.
        if (call.kind == CallKind::Win && !v.right) b->brain.OnWrongWinCall(call.kinds);
    }
}

void ServerCore::BotCalls(Table& t, Player& bot, Ms now) {
    bot.botCallAt = -1;
    Call call = bot.brain.Decide(rng_);
    // A kind the table has already called is replaced by the default call.
    if (call.kind == CallKind::Tile && t.called[call.kinds.front()]) call = Call{};
    // Uses t.turn as the seat, so this is meant to run only on the bot's own turn.
    ApplyCall(t, t.turn, call, now);
}

void ServerCore::BotChat(Table& t, Player& bot, int list, int number) {
    // Number 0 picks a random phrase of the list; when BotPhrase gives nothing, nothing is
    // broadcast.
    if (number == 0) number = static_cast<int>(RandomMs(1, BotPhraseCount(list)));
    if (const auto line = BotPhrase(bot.seat, bot.account.nick, list, number)) Broadcast(t, *line);
}

}  // namespace zindle::server

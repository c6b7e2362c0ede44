// Watchers: a login that says it watches gets a place beside a table, never a seat. It
// looks at the table from one seat (the watched player's, or a table's first taken seat)
// and is sent what the player in that seat is sent, except what only a seat is told
// privately; it can chat, and nothing it sends changes the table.

#include "server/server_core.h"

#include <algorithm>
#include <climits>

#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "protocol/server_messages.h"
#include "server/core/pace.h"
#include "server/watcher_chat.h"

namespace zindle::server {

namespace pr = zindle::protocol;
using core::kCloseBackstopMs;

namespace {
constexpr const char* kTakenOver = "您的帐号已在别处登录，本次连接已断开！";
constexpr const char* kTableClosed = "牌桌已关闭，旁观结束。";
constexpr const char* kNotSeated = "对方不在座位上，消息没有送出。";
}  // namespace

ServerCore::Player* ServerCore::WatcherByName(const std::string& name) {
    const auto it = watcherByName_.find(name);
    return it == watcherByName_.end() ? nullptr : PlayerById(it->second);
}

// A positive number is a player's id: the table that player sits at, from the player's
// seat. A negative one is a table's number: that table, from its first taken seat.
ServerCore::Table* ServerCore::WatchedTable(std::int32_t target, int* viewSeat) {
    if (target > 0) {
        for (auto& [id, t] : tables_)
            for (int s = 0; s < 3; ++s)
                if (Player* p = PlayerAt(t, s); p && p->account.id == target) {
                    *viewSeat = s;
                    return &t;
                }
        return nullptr;
    }
    if (target == 0 || target == INT_MIN) return nullptr;
    const auto it = tables_.find(-target);
    if (it == tables_.end()) return nullptr;
    for (int s = 0; s < 3; ++s)
        if (it->second.seats[s] != 0) {
            *viewSeat = s;
            return &it->second;
        }
    return nullptr;
}

void ServerCore::FinishWatcherLogin(ConnId conn, Session& s, const Account& account, Ms now) {
    // The same account watching already: the newer connection takes over, as for a seat.
    if (Player* old = WatcherByName(account.name)) {
        if (old->conn) SendTo(*old, pr::BuildForcedLeave(kTakenOver));
        RemoveWatcher(*old, now, "logged in again");
    }
    int viewSeat = -1;
    Table* t = WatchedTable(*s.watch, &viewSeat);
    if (!t) return Refuse(conn, account.name, pr::login_reply::kGameRefused, "nothing to watch by that number", now);
    if (static_cast<int>(t->watchers.size()) >= config_.maxWatchersPerTable)
        return Refuse(conn, account.name, pr::login_reply::kGameRefused, "the table has all the watchers it takes", now);

    Player w;
    w.id = nextPlayerId_++;
    w.watcher = true;
    w.account = account;
    ++w.account.logins;
    backend_.CountVisit(account.id, 1, 0);
    w.conn = conn;
    w.table = t->id;
    w.seat = viewSeat;
    // The client keeps alive from its login until a hand starts.
    w.keepAliveOn = true;
    const std::uint64_t id = w.id;
    players_[id] = std::move(w);
    watcherByName_[account.name] = id;
    t->watchers.push_back(id);
    s.player = id;
    Player& watcher = players_[id];
    SendTo(watcher, pr::BuildLoginReply(pr::login_reply::kAccepted, static_cast<std::uint8_t>(config_.turnSeconds),
                                        config_.pageUrl));
    log_.Info("watcher ", account.name, " watches table ", t->id, " from seat ", viewSeat);
    SendTableState(watcher);
}

// Before the credential is checked: is there a place held for this watcher that its client
// can take up where it left off (no hand began while it was away)?
bool ServerCore::WatcherCanComeBack(const std::string& name, std::uint32_t threadIndex) {
    Player* w = WatcherByName(name);
    return w && TableOf(*w) && !w->missedHandStart && w->clientThread == threadIndex;
}

void ServerCore::FinishWatcherRejoin(ConnId conn, Session& s, Ms now) {
    const std::string name = s.loginName;
    // The table may have moved on while the credential was checked.
    if (!WatcherCanComeBack(name, s.rejoinThread)) return RefuseRejoin(conn, name, "no such watch any more", now);
    Player& w = *WatcherByName(name);
    Table& t = *TableOf(w);
    if (w.conn && *w.conn != conn) {
        const ConnId old = *w.conn;
        Detach(old, now, 0);
        transport_.Close(old);
    }
    w.conn = conn;
    s.player = w.id;
    w.heldUntil = -1;
    SendTo(w, pr::BuildRejoinReply(true));
    log_.Info("watcher ", name, " rejoined table ", t.id);
    SendTableState(w);
    if (!t.inHand && w.missedHandOver) SendTo(w, *w.missedHandOver);
    w.missedHandOver.reset();
}

void ServerCore::HandleWatcherPacket(Player& w, const pr::Packet& packet, Ms now) {
    switch (pr::CommandOf(packet)) {
        case pr::cmd::KeepAlive: break;
        case pr::cmd::ChatSend: HandleWatcherChat(w, packet, now); break;
        case pr::cmd::ReadyOrLeave:
            if (!pr::ReadReady(packet)) {
                RemoveWatcher(w, now, "left");
                break;
            }
            [[fallthrough]];
        case pr::cmd::PlayerCall:
            // Its client runs the watched seat's countdowns and sends their automatic
            // passes and readies; none of it is a watcher's to say.
            if (!w.refusalLogged) {
                w.refusalLogged = true;
                log_.Info("watcher ", w.account.name, ": a call or ready packet dropped; watchers cannot play "
                          "(further ones are dropped without a word)");
            }
            break;
        case pr::cmd::Login:
        case pr::cmd::RejoinRequest:
            log_.Limited(LogLevel::Warn, "second-login", "watcher ", w.account.name,
                         ": second login on one connection ignored");
            break;
        default:
            log_.Debug("watcher ", w.account.name, ": unknown command ", pr::CommandOf(packet), " ignored");
            break;
    }
}

void ServerCore::HandleWatcherChat(Player& w, const pr::Packet& packet, Ms now) {
    Table* t = TableOf(w);
    if (!t) return;
    bool flood = false;
    if (!w.chatGate.Admit(now, &flood)) {
        if (flood) log_.Info("watcher ", w.account.name, ": more than ", kChatLinesPerSecond,
                             " chat lines a second; dropping the rest");
        return;
    }
    std::array<std::optional<std::string>, 3> nicks;
    for (int s = 0; s < 3; ++s)
        if (Player* p = PlayerAt(*t, s)) nicks[static_cast<std::size_t>(s)] = p->account.nick;
    const WatcherChat route = RouteWatcherChat(packet, w.seat, w.account.nick, nicks);
    if (log_.Enabled(LogLevel::Debug)) {
        pr::Cp936 cp;
        log_.Debug("chat at table ", t->id, " from watcher ", w.account.name, ": ",
                   cp.Decode(pr::ReadChatSend(packet).text));
    }
    auto sendAs = [&](const Player& to, pr::Packet line) {
        line[pr::chat_relay::kSpeaker] = SpeakerFor(to.seat);
        SendTo(to, line);
    };
    switch (route.to) {
        case WatcherChat::To::Table:
            for (int s = 0; s < 3; ++s)
                if (Player* p = PlayerAt(*t, s); p && !p->bot) sendAs(*p, route.relay);
            for (std::uint64_t id : t->watchers)
                if (Player* other = PlayerById(id)) sendAs(*other, route.relay);
            break;
        case WatcherChat::To::Private:
            if (Player* to = PlayerAt(*t, route.targetSeat); to && !to->bot) sendAs(*to, route.relay);
            sendAs(w, route.echo);
            break;
        case WatcherChat::To::Nobody:
            if (route.privateToNobody) SendTo(w, pr::BuildSystemLine(kNotSeated));
            break;
    }
}

void ServerCore::WatcherDropped(Player& w, Ms now) {
    w.conn.reset();
    w.heldUntil = now + config_.graceMs;
    log_.Info("watcher ", w.account.name, " dropped; place held");
}

void ServerCore::RemoveWatcher(Player& w, Ms now, const char* reason) {
    if (w.conn) Detach(*w.conn, now, kCloseBackstopMs);
    if (Table* t = TableOf(w)) std::erase(t->watchers, w.id);
    if (const auto it = watcherByName_.find(w.account.name); it != watcherByName_.end() && it->second == w.id)
        watcherByName_.erase(it);
    log_.Info("watcher ", w.account.name, " stops watching table ", w.table, " (", reason, ")");
    players_.erase(w.id);
}

void ServerCore::ForgetLapsedWatchers(Table& t, Ms now) {
    const std::vector<std::uint64_t> ids = t.watchers;
    for (std::uint64_t id : ids)
        if (Player* w = PlayerById(id); w && !w->conn && w->heldUntil >= 0 && now >= w->heldUntil)
            RemoveWatcher(*w, now, "did not come back");
}

void ServerCore::SendToWatchers(const Table& t, const pr::Packet& packet) {
    for (std::uint64_t id : t.watchers)
        if (Player* w = PlayerById(id)) SendTo(*w, packet);
}

void ServerCore::TellWatchersSeat(Table& t, int seat) {
    for (std::uint64_t id : t.watchers)
        if (Player* w = PlayerById(id)) SendInfoOfSeat(t, seat, *w);
}

void ServerCore::TellWatchersTable(Table& t) {
    for (std::uint64_t id : t.watchers)
        if (Player* w = PlayerById(id)) SendTableState(*w);
}

void ServerCore::TellWatchersHandStart(Table& t, const pr::Packet& start) {
    for (std::uint64_t id : t.watchers) {
        Player* w = PlayerById(id);
        if (!w) continue;
        if (!w->conn) {
            // Its client holds the hand before: taken back, it would play on in the wrong one.
            w->missedHandStart = true;
            continue;
        }
        SendTo(*w, start);
        w->clientThread = t.threadIndex;
        w->keepAliveOn = false;
    }
}

// The hand over reaches the watchers with the table; one away hears it when taken back.
void ServerCore::NoteWatchersMissedHandOver(Table& t, const pr::Packet& over) {
    for (std::uint64_t id : t.watchers)
        if (Player* w = PlayerById(id); w && !w->conn) w->missedHandOver = over;
}

void ServerCore::TellWatchersDeparture(Table& t, const pr::Packet& left, Ms now) {
    for (std::uint64_t id : t.watchers) {
        Player* w = PlayerById(id);
        if (!w) continue;
        SendTo(*w, left);
        // Its client starts keeping alive again, as a player's does.
        w->keepAliveOn = true;
        if (w->conn)
            if (auto sit = sessions_.find(*w->conn); sit != sessions_.end()) sit->second.lastHeard = now;
    }
}

void ServerCore::EndWatching(Table& t, Ms now) {
    const std::vector<std::uint64_t> ids = t.watchers;
    for (std::uint64_t id : ids) {
        Player* w = PlayerById(id);
        if (!w) continue;
        if (w->conn) SendTo(*w, pr::BuildForcedLeave(kTableClosed));
        RemoveWatcher(*w, now, "the table closed");
    }
}

bool ServerCore::KickWatcher(const std::string& name, const std::string& utf8Text, Ms now) {
    Player* w = WatcherByName(name);
    if (!w) return false;
    if (w->conn) SendTo(*w, pr::BuildForcedLeave(utf8Text.empty() ? "您已被管理员请出房间。" : utf8Text));
    RemoveWatcher(*w, now, "sent away by the operator");
    return true;
}

}  // namespace zindle::server

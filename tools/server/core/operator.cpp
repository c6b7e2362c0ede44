// What the operator does and sees: sending a player away, a line to every table, and the
// tables as they are.

#include "server/server_core.h"

#include <sstream>

#include "protocol/server_messages.h"
#include "server/core/pace.h"

namespace zindle::server {

namespace pr = zindle::protocol;

// Kicks watchers of that name first. Returns true if a watcher or a seated player was found. A
// seated player without a connection still loses its seat. An empty text is replaced by a default
// line.
bool ServerCore::Kick(const std::string& name, const std::string& utf8Text, Ms now) {
    const bool watcher = KickWatcher(name, utf8Text, now);
    auto it = byName_.find(name);
    if (it == byName_.end()) return watcher;
    Player* p = PlayerById(it->second);
    if (p->conn) {
        SendTo(*p, pr::BuildForcedLeave(utf8Text.empty() ? "您已被管理员请出房间。" : utf8Text));
        Detach(*p->conn, now, core::kCloseBackstopMs);
    }
    if (Table* t = TableOf(*p)) FreeSeat(*t, p->seat, now, "sent away by the operator");
    return true;
}

// The packet is built once and sent only to sessions that have a player and are not closing.
void ServerCore::Announce(const std::string& utf8Text) {
    const pr::Packet line = pr::BuildSystemLine(utf8Text);
    for (auto& [conn, s] : sessions_)
        if (s.player != 0 && s.closeAt < 0) SendToConn(conn, line);
}

// Takes a snapshot of every table for the operator. A seat whose id is not in players_ stays empty
// in the view. Bots always count as connected.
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
            v.seats[s] = SeatView{p.account.name, p.account.id, p.bot, p.bot || p.conn.has_value(), p.ready,
                                  p.account.coins};
        }
        for (std::uint64_t wid : t.watchers)
            if (const auto it = players_.find(wid); it != players_.end())
                v.watchers.push_back(it->second.account.name + (it->second.conn ? "" : "(dropped)"));
        out.push_back(v);
    }
    return out;
}

// Writes one line per table, in the form "[seat] name", followed by flags, id and coins. A "*"
// marks ready, and "-" marks an empty seat. Watchers follow on a line of their own.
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
                << " id " << v.id << ' ' << v.coins;
        }
        out << '\n';
        if (!t.watchers.empty()) {
            out << "  watchers:";
            for (const std::string& w : t.watchers) out << ' ' << w;
            out << '\n';
        }
    }
    return out.str();
}

// Returns null for an unknown table and between hands. The pointer points into tables_.
const HiddenHand* ServerCore::HandOf(int tableId) const {
    auto it = tables_.find(tableId);
    return it != tables_.end() && it->second.inHand ? &it->second.hand : nullptr;
}

}  // namespace zindle::server

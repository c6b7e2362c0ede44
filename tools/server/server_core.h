#pragma once
// The game server without its sockets: sessions, logins, tables of three seats, hands,
// bots, chat, keep-alive and rejoins. The network layer feeds it whole packets and the
// time; it answers through a Transport. Time only moves when the caller says so, so a
// test can play hours of game without sleeping. Credentials are checked and everything
// is written by the backend, away from this thread: a login is handed over and its
// verdict taken back with CompleteLogins; every change of a table is handed over as the
// table's latest record, so that a restarted server can take its tables up again.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/client_messages.h"
#include "protocol/packet.h"
#include "server/account_store.h"
#include "server/address_limits.h"
#include "server/bot_brain.h"
#include "server/clock.h"
#include "server/login_throttle.h"
#include "server/server_backend.h"
#include "server/logger.h"
#include "server/rules.h"
#include "server/table_chat.h"
#include "server/tiles.h"

namespace zindle::protocol {
struct CallResultFields;
}

namespace zindle::server {

using ConnId = std::uint64_t;

class Transport {
public:
    virtual ~Transport() = default;
    virtual void Send(ConnId conn, const protocol::Packet& packet) = 0;
    // Closes after what was sent has gone out; the network layer then reports OnDisconnect.
    virtual void Close(ConnId conn) = 0;
};

struct ServerConfig {
    bool openRegistration = false;
    std::int64_t startingCoins = 10000;
    int maxBotsPerTable = 2;
    Ms botDelayMs = 10000;
    Ms botThinkMinMs = 1200;       // a bot takes this long at least to make its call
    Ms botThinkMaxMs = 3500;       // and at most this long
    std::uint32_t stake = 100;
    std::uint32_t multiplier = 0;  // 0: the table has none
    int turnSeconds = 15;          // the client's turn countdown
    Ms turnMarginMs = 3000;        // the server waits this much longer before passing for a player
    Ms silenceMs = 30000;          // a client expected to send keep-alives is dropped after this
    Ms readyTimeoutMs = 45000;     // after a hand, a client that does not declare ready is dropped
    Ms graceMs = 75000;            // a dropped player's seat is held this long
    Ms loginWindowMs = 10000;      // a connection that sent no login by then is closed, whatever it sends
    Ms loginCheckMs = 60000;       // a login still queued for checking is given up this long after connecting
    Ms resumeWaitMs = 70000;       // after a restart, a table waits this long for its players to rejoin
    Ms droppedTurnMs = 2000;       // the turn of a dropped player passes after this
    int reseatPercent = 0;         // chance that a hand is followed by a random reseating
    bool antiCheatRoom = false;
    int maxWatchersPerTable = 20;  // watchers a table takes beside its players
    std::string pageUrl;           // the page named in the login reply; may be empty
    std::uint64_t seed = 0;
    AddressLimitConfig addressLimits;  // logins queued and accounts created per address
};

class ServerCore {
public:
    ServerCore(ServerConfig config, ServerBackend& backend, Transport& transport, Logger& log);

    // address: the peer's address, for limiting failed logins per address.
    void OnConnect(ConnId conn, Ms now, const std::string& address = {});
    void OnPacket(ConnId conn, const protocol::Packet& packet, Ms now);
    void OnDisconnect(ConnId conn, Ms now);
    void Tick(Ms now);
    // Takes the backend's verdicts on logins and answers them.
    void CompleteLogins(Ms now);
    // Takes up the tables a previous run of this server left (before any connection):
    // their players are held as dropped until they rejoin, and no turn runs out while
    // they are away after the restart. accounts: the seated players' accounts by name.
    void Resume(const std::vector<TableRecord>& tables, const std::map<std::string, Account>& accounts, Ms now);

    // Operator commands. Kick: false when nobody of that name is connected, seated or watching.
    bool Kick(const std::string& name, const std::string& utf8Text, Ms now);
    void Announce(const std::string& utf8Text);

    struct SeatView {
        std::string name;
        std::int64_t id = 0;  // the account's number, by which a watcher can name the player
        bool bot = false;
        bool connected = false;
        bool ready = false;
        std::int64_t coins = 0;
    };
    struct TableView {
        int id = 0;
        bool inHand = false;
        std::uint32_t threadIndex = 0;
        int turnSeat = -1;
        std::array<std::optional<SeatView>, 3> seats;
        std::vector<std::string> watchers;  // names; "(dropped)" after one held while away
    };
    std::vector<TableView> Tables() const;
    std::string Describe() const;
    // The hidden hand of a table while a hand is played there (for tests and the operator).
    const HiddenHand* HandOf(int tableId) const;
    std::size_t SessionCount() const { return sessions_.size(); }
    std::size_t PendingLogins() const { return tickets_.size(); }

private:
    struct Session {
        protocol::EchoTag tag;
        Ms openedAt = 0;
        Ms lastHeard = 0;
        std::uint64_t player = 0;  // 0: not logged in, or detached
        Ms closeAt = -1;           // a backstop close for a client told to go away
        std::string address;
        std::uint64_t ticket = 0;  // a login or rejoin the backend is checking
        bool rejoin = false;
        std::uint32_t rejoinThread = 0;
        std::string loginName;
        std::optional<std::int32_t> watch;  // a watcher's login: what it watches
        bool creationWithheld = false;      // open registration, but this address made its share of accounts
        bool mayCreate = false;             // its login may create an account
    };
    struct Player {
        std::uint64_t id = 0;
        bool bot = false;
        Account account;
        std::optional<ConnId> conn;
        int table = -1;
        int seat = -1;
        bool ready = false;
        Ms heldUntil = -1;          // while dropped: the seat is freed at this time
        Ms awaitingReadySince = -1;
        Ms lastHandOverAt = -1;
        bool keepAliveOn = false;   // mirrors of the client's own flags
        bool timeLimit = false;
        bool shuffleRequested = false;
        bool shuffleArmed = false;
        bool seatBitsZeroed = false;
        // The hand ended while the player was away: the hand over it missed, told when it
        // is taken back.
        std::optional<protocol::Packet> missedHandOver;
        ChatFloodGate chatGate;
        BotBrain brain;             // bots
        Ms botReadyAt = -1;
        Ms botCallAt = -1;
        // Watchers sit in no seat: `seat` is the one they look from, `heldUntil` their
        // place's grace while away.
        bool watcher = false;
        std::uint32_t clientThread = 0;  // the hand its client was last told of (for its rejoin)
        bool missedHandStart = false;    // a hand began while it was away
        bool refusalLogged = false;      // a call or ready of its was logged once
    };
    struct Table {
        int id = 0;
        std::array<std::uint64_t, 3> seats{};
        std::array<Ms, 3> vacantSince{{-1, -1, -1}};
        bool inHand = false;
        std::uint32_t threadIndex = 0;
        HiddenHand hand;
        std::array<bool, kKinds> called{};
        std::array<int, 3> score{};
        std::array<int, 3> streak{};
        std::array<bool, 3> wrong{};
        int winner = -1;
        int turn = -1;
        Ms turnDeadline = -1;
        int misses = 0;
        int turns = 0;
        int handsPlayed = 0;
        bool reseatAfterHand = false;
        std::string handUid;
        std::vector<RecordedCall> calls;
        Ms resumedUntil = -1;  // taken up after a restart: turns wait for the players until then
        bool dirty = false;
        std::vector<std::uint64_t> watchers;  // not kept across a restart
    };

    // Logins (core/logins.cpp)
    void HandleLogin(ConnId conn, Session& s, const protocol::LoginRequest& req, Ms now);
    void HandleRejoin(ConnId conn, Session& s, const protocol::RejoinRequest& req, Ms now);
    void Submit(ConnId conn, Session& s, LoginJob job, bool rejoin);
    void ForgetTicket(Session& s, bool created, Ms now);
    void FinishLogin(ConnId conn, Session& s, const LoginVerdict& v, Ms now);
    void LogInAgain(ConnId conn, Session& s, Player& p, const Account& account, Ms now);
    void FinishRejoin(ConnId conn, Session& s, const LoginVerdict& v, Ms now);
    void Refuse(ConnId conn, const std::string& name, std::uint8_t outcome, const char* why, Ms now);
    void RefuseRejoin(ConnId conn, const std::string& name, const char* why, Ms now);

    // Packets at the table (core/table_packets.cpp)
    void HandleReady(Player& p, bool ready, Ms now);
    void HandleCall(Player& p, const protocol::PlayerCallRequest& req, Ms now);
    void HandleChat(Player& p, const protocol::Packet& packet, Ms now);

    // Seats and tables (core/seats.cpp)
    void SeatHuman(Player& p, Ms now);
    Table& TableForNewcomer(int* seat, Ms now);
    void SendTableState(Player& p);
    void SendInfoOfSeat(Table& t, int seat, Player& receiver);
    void BroadcastInfoOfSeat(Table& t, int seat);
    void FreeSeat(Table& t, int seat, Ms now, const char* reason);
    void TellDeparture(Table& t, const std::string& name, Ms now);
    void AbortHand(Table& t, Ms now);
    void CancelReseat(Table& t);
    void OutOfCoins(Table& t, Ms now);

    // Hands (core/hands.cpp)
    void MaybeStartHand(Table& t, Ms now);
    void StartHand(Table& t, Ms now);
    bool ReseatAsAnnounced(Table& t);
    void SendTableStatus(Table& t, bool reseated);
    void OpenHand(Table& t);
    int OpeningDraw(Table& t);
    void ScheduleTurn(Table& t, Ms now, Ms clientDelayMs);
    Ms ScoreCall(Table& t, int seat, const Call& call, const Verdict& v, protocol::CallResultFields& f);
    void ApplyCall(Table& t, int seat, const Call& call, Ms now);
    void EndHand(Table& t, bool fiveMisses, Ms now);

    // Bots (core/bots.cpp)
    void SeatBot(Table& t, int seat, Ms now);
    void BotsBetweenHands(Table& t, Ms now);
    void BotsHear(Table& t, const Call& call, const Verdict& v);
    void BotCalls(Table& t, Player& bot, Ms now);
    // A bot says quick phrase `number` (0: one at random) of list 1 or 2.
    void BotChat(Table& t, Player& bot, int list, int number = 0);

    // The tick's phases (core/tick.cpp)
    void SweepConnections(Ms now);
    // The table after its held seats whose grace ran out are freed; nothing if it closed.
    Table* FreeLapsedSeats(int tableId, Ms now);
    void RunTurn(Table& t, Ms now);
    void KeepLeases(Ms now);

    // Restart (core/restart.cpp)
    TableRecord RecordOf(const Table& t);
    bool SeatFromRecord(Table& t, int s, const SeatRecord& seat, const std::map<std::string, Account>& accounts, Ms now);
    void ResumeHand(Table& t, Ms now);
    std::string NewHandUid();
    bool Paused(const Table& t, Ms now);

    // Watchers (core/watchers.cpp)
    Player* WatcherByName(const std::string& name);
    Table* WatchedTable(std::int32_t target, int* viewSeat);
    void FinishWatcherLogin(ConnId conn, Session& s, const Account& account, Ms now);
    bool WatcherCanComeBack(const std::string& name, std::uint32_t threadIndex);
    void FinishWatcherRejoin(ConnId conn, Session& s, Ms now);
    void HandleWatcherPacket(Player& w, const protocol::Packet& packet, Ms now);
    void HandleWatcherChat(Player& w, const protocol::Packet& packet, Ms now);
    void WatcherDropped(Player& w, Ms now);
    void RemoveWatcher(Player& w, Ms now, const char* reason);
    void ForgetLapsedWatchers(Table& t, Ms now);
    void SendToWatchers(const Table& t, const protocol::Packet& packet);
    void TellWatchersSeat(Table& t, int seat);
    void TellWatchersTable(Table& t);
    void TellWatchersHandStart(Table& t, const protocol::Packet& start);
    void NoteWatchersMissedHandOver(Table& t, const protocol::Packet& over);
    void TellWatchersDeparture(Table& t, const protocol::Packet& left, Ms now);
    void EndWatching(Table& t, Ms now);
    bool KickWatcher(const std::string& name, const std::string& utf8Text, Ms now);

    // Sending and looking up (core/sessions.cpp)
    void SendTo(const Player& p, const protocol::Packet& packet);
    void SendToConn(ConnId conn, const protocol::Packet& packet);
    void Broadcast(const Table& t, const protocol::Packet& packet);
    void Detach(ConnId conn, Ms now, Ms closeAfterMs);
    void Changed(Table& t);
    void SaveChangedTables();

    Player* PlayerById(std::uint64_t id);
    Player* PlayerAt(const Table& t, int seat);
    Table* TableOf(const Player& p);
    Ms RandomMs(Ms low, Ms high);
    void PickFace(Account& a);

    ServerConfig config_;
    ServerBackend& backend_;
    Transport& transport_;
    Logger& log_;
    Rng rng_;
    Rng uidRng_;  // hand names: unlike the deals, never the same in two runs
    std::map<ConnId, Session> sessions_;
    std::map<std::uint64_t, Player> players_;
    std::map<std::string, std::uint64_t> byName_;
    std::map<std::string, std::uint64_t> watcherByName_;
    std::map<int, Table> tables_;
    LoginThrottle throttle_;
    AddressLimits addressLimits_;
    std::map<std::uint64_t, ConnId> tickets_;
    std::uint64_t nextTicket_ = 1;
    std::vector<int> changedTables_;
    std::vector<LoginVerdict> verdicts_;
    std::vector<ConnId> closing_;
    std::vector<int> tableIds_;
    Ms lastSweep_ = 0;
    Ms lastLeaseCheck_ = 0;
    Ms lastLeaseRenew_ = -1;
    std::vector<std::int64_t> leaseIds_;
    bool leftSinceLeases_ = false;
    std::uint64_t nextPlayerId_ = 1;
    int nextTableId_ = 1;
    int nextBotNumber_ = 1;
    std::uint32_t nextThreadIndex_ = 1;
};

// A login name the server accepts: 1 to 16 printable ASCII characters without blanks.
bool ValidLoginName(const std::string& name);

}  // namespace zindle::server

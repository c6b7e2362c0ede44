#pragma once
// Player accounts, booked hands and live tables in SQLite or PostgreSQL (Qt's QSQLITE and
// QPSQL drivers). A credential is kept only as a salted PBKDF2-HMAC-SHA256 digest; it is
// never stored, logged or returned in the clear. Every statement binds its values.
//
// One AccountStore is one database connection, to be used on the thread that opened it.
// Several stores (threads, processes, machines) may share one database: a hand's coins,
// points and results are booked in one transaction that changes the accounts by the
// hand's amounts and records the hand once, so no settlement is lost or booked twice.

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <QString>

#include "server/store_location.h"

namespace zindle::server {

struct Account {
    std::int64_t id = 0;
    std::string name;  // login name, printable ASCII
    std::string nick;  // UTF-8
    std::string face = "m1";
    int sex = 1;
    std::string area;  // UTF-8
    std::string club;  // UTF-8
    std::int64_t coins = 0;
    std::int64_t points = 0;
    int level = 1;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    std::int64_t logins = 0;
    std::int64_t drops = 0;
};

enum class AuthResult { Accepted, UnknownAccount, WrongCredential, StoreFailed };

// One player's share of a booked hand.
struct SettlementRow {
    std::int64_t accountId = 0;
    std::int64_t finalScore = 0;  // coins won (lost when negative)
};

struct TableRecord;

struct Settlement {
    std::string uid;       // the hand's own name; a second booking of it changes nothing
    std::string instance;  // the server that played it
    std::uint32_t threadIndex = 0;
    std::vector<SettlementRow> rows;
    const TableRecord* table = nullptr;  // the table after the hand, written in the same transaction
};

enum class SettleOutcome { Applied, AlreadyApplied, Failed };
enum class LeaseOutcome { Taken, HeldElsewhere, Failed };

class AccountStore {
public:
    // iterations: PBKDF2 rounds for new digests (stored per account, so it can change).
    AccountStore(StoreLocation location, int iterations);
    AccountStore(QString sqlitePath, int iterations);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens the database and creates the tables; false with a reason on failure. A new
    // SQLite file is made readable by its owner only: it holds salts and digests.
    bool Open(std::string* error);
    const StoreLocation& Location() const { return location_; }
    // A new connection in place of one that failed (PostgreSQL; SQLite has nothing to
    // reconnect); false while the database cannot be reached.
    bool Reconnect();
    // The files Open found readable by others and made the owner's alone.
    const std::vector<std::string>& Tightened() const { return tightened_; }

    struct Auth {
        AuthResult result = AuthResult::StoreFailed;
        Account account;
    };
    Auth Authenticate(const std::string& name, const std::string& credential);
    // A new account with a fresh salt; nothing when the name is taken or the store fails.
    std::optional<Account> Create(const Account& fields, const std::string& credential);
    std::optional<Account> Load(const std::string& name);
    // Writes every game value and the profile as given; false on failure. Not for hands:
    // a hand is booked with Settle, which adds instead of overwriting.
    bool Save(const Account& account);

    // Books a hand: the accounts change by the rows' amounts the way the client books
    // them (coins never below 0, points below 0 become 1, the level follows the points,
    // a win or a loss counted), the hand is recorded under its uid and the table record
    // written, all in one transaction. `after` receives the accounts as booked.
    SettleOutcome Settle(const Settlement& settlement, std::vector<Account>* after = nullptr);
    bool CountVisit(std::int64_t accountId, int logins, int drops);

    // An account plays at one server of the database at a time: its lease names that
    // server until it expires. Taken when free, expired, or held by `instance` already.
    LeaseOutcome TakeLease(std::int64_t accountId, const std::string& instance, std::int64_t nowSeconds,
                           std::int64_t ttlSeconds);
    // The leases of `instance` are these accounts' now: theirs are renewed, any other of
    // the instance's is freed.
    bool KeepLeases(const std::string& instance, const std::vector<std::int64_t>& accountIds, std::int64_t nowSeconds,
                    std::int64_t ttlSeconds);

    bool SaveTables(const std::string& instance, const std::vector<const TableRecord*>& tables);
    bool DropTable(const std::string& instance, int tableId);
    std::vector<TableRecord> LoadTables(const std::string& instance);

    std::string LastError() const { return lastError_; }

private:
    bool Postgres() const { return location_.kind == StoreLocation::Kind::Postgres; }
    bool CreateSchema(std::string* error);
    bool Begin();
    bool Commit();
    void Rollback();
    bool UpsertTable(const std::string& instance, const TableRecord& table);

    StoreLocation location_;
    QString connection_;
    int iterations_;
    bool open_ = false;
    std::string lastError_;
    std::vector<std::string> tightened_;
};

// The coins after a hand, for (coins held, the hand's final score) of each booked player: a
// loser pays what it has, down to 0; when a loser had less than the hand says (another
// server spent it meanwhile), the winners' amounts shrink by what was not paid, in the
// proportions they won, so a hand never makes coins from nothing. (A bot's losses are
// the bank's and not among the rows: winners against bots are paid in full.)
std::vector<std::int64_t> ZeroSumCoins(const std::vector<std::pair<std::int64_t, std::int64_t>>& held);

// PBKDF2-HMAC-SHA256 of the credential with the salt, 32 bytes.
std::string DeriveCredentialDigest(const std::string& credential, const std::string& salt, int iterations);
// Equal strings compared in time that does not depend on where they differ.
bool ConstantTimeEqual(const std::string& a, const std::string& b);

}  // namespace zindle::server

#pragma once
// What the game thread asks of the world beyond its sockets: checking credentials (slow
// on purpose, so never on the game thread) and keeping accounts, booked hands and live
// tables. The game thread only hands work over and takes the answers back.

#include <cstdint>
#include <string>
#include <vector>

#include "server/account_store.h"
#include "server/table_record.h"

namespace zindle::server {

struct LoginJob {
    std::uint64_t ticket = 0;
    std::string name;
    std::string credential;
    bool createIfUnknown = false;  // open registration: an unknown name gets this account
    Account fresh;
    bool takeLease = false;        // a player's login: the account's seat lease is taken for this server
};

struct LoginVerdict {
    std::uint64_t ticket = 0;
    AuthResult result = AuthResult::StoreFailed;
    Account account;
    bool created = false;
    bool seatedElsewhere = false;  // accepted, but the account plays at another server of the database
};

class ServerBackend {
public:
    virtual ~ServerBackend() = default;

    virtual void SubmitLogin(LoginJob job) = 0;
    // The connection went away: its login is not worth the work any more.
    virtual void CancelLogin(std::uint64_t ticket) = 0;
    // Verdicts reached since the last call, appended to `out`.
    virtual void TakeVerdicts(std::vector<LoginVerdict>& out) = 0;

    // Books a hand together with the table as it is after the hand.
    virtual void Settle(Settlement settlement, TableRecord table) = 0;
    virtual void CountVisit(std::int64_t accountId, int logins, int drops) = 0;
    // The table as it is now; only the latest one of a table matters.
    virtual void SaveTable(TableRecord table) = 0;
    virtual void DropTable(int tableId) = 0;
    // The accounts that play here now: their seat leases are kept alive, any other lease
    // of this server is freed.
    virtual void KeepLeases(std::vector<std::int64_t> accountIds) { (void)accountIds; }
};

}  // namespace zindle::server

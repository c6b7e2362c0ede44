#pragma once
// Settled hands the database has not booked yet, in a file beside the server: a player
// was shown the hand as over, so its settlement must outlive an outage of the database
// and a restart of the server. Each hand is one line, appended and synced to the disk
// before it counts as kept; the file is emptied once every line is booked. Booking a line
// twice is harmless: the database records each hand under its own name once.

#include <cstdint>
#include <deque>
#include <string>

#include "server/account_store.h"
#include "server/store_location.h"

namespace zindle::server {

class SettlementJournal {
public:
    explicit SettlementJournal(std::string path) : path_(std::move(path)) {}
    ~SettlementJournal();
    SettlementJournal(const SettlementJournal&) = delete;
    SettlementJournal& operator=(const SettlementJournal&) = delete;

    // Opens (or creates, mode 0600) the file, takes it for this process alone and reads
    // the hands a previous run left unbooked; false with a reason.
    bool Open(std::string* error);
    const std::string& Path() const { return path_; }

    // Hands kept and not yet booked, oldest first (without their table records).
    const std::deque<Settlement>& Pending() const { return pending_; }
    bool Empty() const { return pending_.empty(); }
    // Keeps a hand: written and synced before this returns true.
    bool Append(const Settlement& s);
    // The oldest hand is booked (or was already).
    void PopFront();
    // Every hand is booked: the file is emptied (and synced).
    bool Clear();

private:
    std::string path_;
    int fd_ = -1;
    std::deque<Settlement> pending_;
};

// The journal's file: `chosen` when given; else beside an SQLite file, and for PostgreSQL
// (or an in-memory database) in systemd's state folder or the working folder, named after
// the instance.
std::string SettlementJournalPath(const std::string& chosen, const StoreLocation& location, const std::string& instance);

// One hand as a line of the journal, and back; nothing for a line that is not whole.
std::string EncodeJournalLine(const Settlement& s);
bool DecodeJournalLine(const std::string& line, Settlement* out);

}  // namespace zindle::server

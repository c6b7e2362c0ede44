#pragma once
// The ServerBackend of the real server: credentials are checked on a pool of worker
// threads (each with its own database connection, opened and closed on that thread, at a
// lower priority than the game thread), and everything written goes through one writer thread that books hands in
// order and writes the latest state of every changed table in one transaction. In the
// inline form everything runs at once on the caller's thread (for the fuzzer).

#include <atomic>

#include <condition_variable>

#include "server/pi_mutex.h"
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "server/logger.h"
#include "server/server_backend.h"
#include "server/settlement_journal.h"

namespace zindle::server {

class StoreService : public ServerBackend {
public:
    enum class Mode { Threads, Inline };
    StoreService(StoreLocation location, int iterations, std::string instance, Logger& log, Mode mode = Mode::Threads,
                 int loginThreads = 0);
    ~StoreService() override;

    // Opens the connection of the calling thread (used for Load and the start-up) and,
    // threaded, starts the writer; false with a reason.
    bool Open(std::string* error);
    // Settled hands the database cannot take are kept in this file until it is back (set
    // before Open; the threaded form only). Without one a booking that keeps failing is
    // given up after a few tries.
    void SetJournal(std::string path) { journalPath_ = std::move(path); }
    AccountStore& Store() { return *main_; }
    const std::string& Instance() const { return instance_; }

    // Called on a worker thread whenever a verdict is ready (the network layer wakes the
    // game thread with it).
    void SetVerdictNotifier(std::function<void()> notify) { notify_ = std::move(notify); }

    void SubmitLogin(LoginJob job) override;
    void CancelLogin(std::uint64_t ticket) override;
    void TakeVerdicts(std::vector<LoginVerdict>& out) override;
    void Settle(Settlement settlement, TableRecord table) override;
    void CountVisit(std::int64_t accountId, int logins, int drops) override;
    void SaveTable(TableRecord table) override;
    void DropTable(int tableId) override;
    void KeepLeases(std::vector<std::int64_t> accountIds) override;

    // Waits until every login submitted so far has its verdict and everything handed to
    // the writer is written.
    void Flush();
    std::size_t PendingLogins() const;
    // Logins handed to the workers so far (each costs a hash).
    std::uint64_t LoginsSubmitted() const { return submitted_; }

private:
    struct Op {
        enum class Kind { Settle, Count, Drop, Leases } kind = Kind::Count;
        Settlement settlement;
        TableRecord table;
        std::int64_t accountId = 0;
        int logins = 0;
        int drops = 0;
        int tableId = 0;
        std::vector<std::int64_t> accounts;
    };
    void RunLogin(const LoginJob& job, AccountStore& store);
    void LoginWorker();
    void WriterLoop(AccountStore& store);
    void Apply(AccountStore& store, const Op& op);
    void Enqueue(Op op);
    // With a journal: books the hand, or keeps it when the database cannot take it (and
    // every hand after it while earlier ones wait).
    // true: kept.
    bool SettleOrKeep(AccountStore& store, const Settlement& s);
    // Books the kept hands in order; true when none is left.
    bool BookKept(AccountStore& store);
    void StoreFailed(const std::string& why);
    void StoreBack();
    bool Retrying() const { return outage_ || (journal_ && !journal_->Empty()) || !failedDrops_.empty(); }

    StoreLocation location_;
    int iterations_;
    std::string instance_;
    Logger& log_;
    Mode mode_;
    std::unique_ptr<AccountStore> main_;
    std::function<void()> notify_;

    int loginThreads_;
    std::vector<std::thread> workers_;
    std::deque<LoginJob> jobs_;
    bool stopLogins_ = false;
    mutable PiMutex loginMutex_;
    std::condition_variable_any loginWake_;
    std::condition_variable_any loginDone_;
    std::set<std::uint64_t> cancelled_;
    std::vector<LoginVerdict> verdicts_;
    std::size_t loginsInFlight_ = 0;
    std::atomic<std::uint64_t> submitted_{0};

    PiMutex writeMutex_;
    std::condition_variable_any writeWake_;
    std::condition_variable_any writeIdle_;
    std::deque<Op> ops_;
    std::map<int, TableRecord> snapshots_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread writer_;

    // The writer's own: the journal, whether the database is away, what waits for it.
    std::string journalPath_;
    std::unique_ptr<SettlementJournal> journal_;
    std::atomic<bool> outage_{false};
    std::vector<int> failedDrops_;
    std::map<int, TableRecord> heldTables_;
};

}  // namespace zindle::server

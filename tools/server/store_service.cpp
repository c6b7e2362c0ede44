/*
 * Carries out the server's login checks and database writes, either at once on the caller's thread
 * (inline) or on background threads. Logins queue in jobs_ for a pool of workers, each with its
 * own connection, and come back in verdicts_ for the game thread; loginMutex_ guards both queues
 * and the in-flight count. Writes become Ops in ops_ plus the latest state of each table in
 * snapshots_, which one writer thread drains under writeMutex_. With a journal, a failing database
 * sets outage_: hands are then appended to the journal, tables and drops wait, and the writer
 * retries each second until a reconnect lets it book the kept hands first.
 */
#include "server/store_service.h"


#include <chrono>
#include <ctime>
#include <future>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zindle::server {

namespace {
constexpr int kWorkerNice = 10;          // hashing gives way to the game thread
constexpr int kWriterNice = 5;           // and so does the writer, less so
constexpr int kSettleAttempts = 5;       // a booking that fails is tried again ...
constexpr int kSettleRetryMs = 200;      // ... after this long
constexpr int kLeaseSeconds = 60;        // a seat lease not kept alive for this long is free
constexpr int kRetryMs = 1000;           // the database away: how often it is tried again
}  // namespace

StoreService::StoreService(StoreLocation location, int iterations, std::string instance, Logger& log, Mode mode,
                           int loginThreads)
    : location_(std::move(location)), iterations_(iterations), instance_(std::move(instance)), log_(log), mode_(mode) {
    const unsigned cores = std::thread::hardware_concurrency();
    // Zero or less means one worker per core; hardware_concurrency may report 0, hence the floor
    // of one.
    loginThreads_ = loginThreads > 0 ? loginThreads : static_cast<int>(std::max(1u, cores));
}

StoreService::~StoreService() {
    if (mode_ == Mode::Threads) {
        {
            // Logins still queued are not worth finishing.
            std::lock_guard lock(loginMutex_);
            stopLogins_ = true;
            // Queued jobs leave the in-flight count as they are cleared, so the count covers only
            // jobs a worker already holds.
            loginsInFlight_ -= jobs_.size();
            jobs_.clear();
        }
        loginWake_.notify_all();
        for (std::thread& w : workers_) w.join();
        {
            std::lock_guard lock(writeMutex_);
            // The writer is stopped only after every worker has joined; it still writes what is
            // queued, except that during an outage it leaves once no Op is left.
            stop_ = true;
        }
        writeWake_.notify_all();
        if (writer_.joinable()) writer_.join();
    }
}

bool StoreService::Open(std::string* error) {
    // main_ is the calling thread's connection; inline mode uses it for everything, so nothing
    // else is started.
    main_ = std::make_unique<AccountStore>(location_, iterations_);
    if (!main_->Open(error)) return false;
    if (!main_->Tightened().empty()) {
        std::string files;
        for (const std::string& file : main_->Tightened()) files += (files.empty() ? "" : ", ") + file;
        log_.Warn("account file readable by others, now by its owner only (0600): ", files);
    }
    if (mode_ == Mode::Inline) return true;
    for (int i = 0; i < loginThreads_; ++i) workers_.emplace_back([this] { LoginWorker(); });
    if (!journalPath_.empty()) {
        // The journal is opened before the writer starts, so the writer finds hands left by an
        // earlier run pending and books them first.
        journal_ = std::make_unique<SettlementJournal>(journalPath_);
        if (!journal_->Open(error)) return false;
        if (!journal_->Empty())
            log_.Warn(journal_->Pending().size(), " settled hand(s) kept in ", journalPath_,
                      " by an earlier run are booked first");
    }
    // Open blocks on this future: an empty string means the writer's connection opened, anything
    // else is the reason ('cannot open' when the store gave none). On failure the thread ends
    // without entering WriterLoop, so join returns promptly.
    std::promise<std::string> opened;
    auto result = opened.get_future();
    writer_ = std::thread([this, &opened] {
        // Writing may wait its turn; the game thread may not.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kWriterNice);
        AccountStore store(location_, iterations_);
        std::string why;
        const bool ok = store.Open(&why);
        opened.set_value(ok ? std::string() : why.empty() ? std::string("cannot open") : why);
        if (ok) WriterLoop(store);
    });
    const std::string why = result.get();
    if (!why.empty()) {
        writer_.join();
        if (error) *error = why;
        return false;
    }
    return true;
}

void StoreService::WriterLoop(AccountStore& store) {
    std::unique_lock lock(writeMutex_);
    for (;;) {
        // Tables wait while the database is away; kept hands and tables are tried again
        // every so often.
        auto work = [this] {
            // Ops and stopping always wake the writer; tables and kept hands wake it only while
            // the database is believed reachable.
            return stop_ || !ops_.empty() || (!outage_ && (!snapshots_.empty() || (journal_ && !journal_->Empty())));
        };
        // While anything waits for the database, the wait is capped at kRetryMs, so a reconnect is
        // tried about once a second even with no new work.
        if (Retrying()) {
            writeWake_.wait_for(lock, std::chrono::milliseconds(kRetryMs), work);
        } else {
            writeWake_.wait(lock, work);
        }
        // A wake with nothing to write and nothing to retry waits again, or ends the thread when
        // stopping.
        if (ops_.empty() && snapshots_.empty() && !Retrying()) {
            if (stop_) return;
            continue;
        }
        // Stopping with the database away: the journal keeps the hands for the next run.
        if (stop_ && outage_ && ops_.empty()) return;
        // Both queues are swapped out so the lock is free during database work; writing_ tells
        // Flush that a batch is still in hand.
        std::deque<Op> ops;
        ops.swap(ops_);
        std::map<int, TableRecord> snapshots;
        snapshots.swap(snapshots_);
        writing_ = true;
        lock.unlock();
        // A reconnect is tried only during an outage; after one succeeds, the kept hands are
        // booked before this batch's Ops, so hands stay in the order they ended.
        if (outage_ && store.Reconnect()) StoreBack();
        if (journal_ && !journal_->Empty()) BookKept(store);
        for (const Op& op : ops) Apply(store, op);
        for (auto it = failedDrops_.begin(); !outage_ && it != failedDrops_.end();)
            it = store.DropTable(instance_, *it) ? failedDrops_.erase(it) : it + 1;
        std::vector<const TableRecord*> tables;
        tables.reserve(snapshots.size());
        for (const auto& [id, t] : snapshots) tables.push_back(&t);
        bool tablesWritten = true;
        // All changed tables go in one SaveTables call. With a journal a failure counts as an
        // outage; without one it is only logged and those states are not kept.
        if (!outage_ && !store.SaveTables(instance_, tables)) {
            tablesWritten = false;
            if (journal_) {
                StoreFailed(store.LastError());
            } else {
                log_.Limited(LogLevel::Error, "table-write", "live tables could not be written: ", store.LastError());
            }
        }
        lock.lock();
        // Tables not written wait for the database, unless a newer state came meanwhile.
        if ((outage_ || !tablesWritten) && journal_)
            for (auto& [id, t] : snapshots) snapshots_.try_emplace(id, std::move(t));
        // And so do the tables of hands kept, as they were after the hand.
        for (auto& [id, t] : heldTables_) snapshots_.try_emplace(id, std::move(t));
        heldTables_.clear();
        writing_ = false;
        writeIdle_.notify_all();
    }
}

void StoreService::StoreFailed(const std::string& why) {
    // exchange lets only the first failure of an outage log, however many Ops fail during it;
    // StoreBack likewise logs once per recovery.
    if (outage_.exchange(true)) return;
    log_.Error("the account store cannot be reached (", why, "); settled hands are kept in ", journalPath_,
               " and booked when it is back");
}

void StoreService::StoreBack() {
    if (!outage_.exchange(false)) return;
    log_.Info("the account store is reachable again; ", journal_ ? journal_->Pending().size() : 0,
              " kept settled hand(s) to book");
}

bool StoreService::BookKept(AccountStore& store) {
    std::size_t booked = 0;
    // Stops at the first failure, leaving that hand and every later one in the journal for the
    // next retry. A hand found already booked is removed like a booked one.
    while (!journal_->Empty()) {
        Settlement s = journal_->Pending().front();
        const SettleOutcome o = store.Settle(s);
        if (o == SettleOutcome::Failed) {
            StoreFailed(store.LastError());
            return false;
        }
        log_.Info("hand ", s.threadIndex, o == SettleOutcome::Applied ? " settled from the journal"
                                                                      : " was settled already; not booked again");
        journal_->PopFront();
        ++booked;
    }
    // Reached only once every pending hand is booked.
    if (!journal_->Clear()) log_.Error("cannot empty ", journalPath_, "; its hands are booked, and a second booking is a no-op");
    if (booked > 0) log_.Info(booked, " kept settled hand(s) booked; ", journalPath_, " is empty");
    return true;
}

bool StoreService::SettleOrKeep(AccountStore& store, const Settlement& s) {
    auto keep = [&] {
        if (journal_->Append(s)) return true;
        // Nowhere to keep it: said for each hand, with what the players were shown.
        std::string rows;
        for (const SettlementRow& r : s.rows) rows += " " + std::to_string(r.accountId) + "=" + std::to_string(r.finalScore);
        log_.Error("hand ", s.threadIndex, " (", s.uid, ") could not be kept in ", journalPath_, ":", rows);
        return true;
    };
    // Hands are booked in the order they ended: while earlier ones wait, so does this.
    if (outage_ || !journal_->Empty()) return keep();
    SettleOutcome o = store.Settle(s);
    // One reconnect and a second try cover a connection the database dropped; only a second
    // failure starts an outage.
    if (o == SettleOutcome::Failed && store.Reconnect()) o = store.Settle(s);  // a dropped connection
    switch (o) {
        // false: the hand is booked, or was already, so the caller holds nothing.
        case SettleOutcome::Applied: log_.Info("hand ", s.threadIndex, " settled"); return false;
        case SettleOutcome::AlreadyApplied:
            log_.Warn("hand ", s.threadIndex, " was settled already; not booked again");
            return false;
        case SettleOutcome::Failed:
            StoreFailed(store.LastError());
            return keep();
    }
    return false;
}

void StoreService::Apply(AccountStore& store, const Op& op) {
    switch (op.kind) {
        case Op::Kind::Settle: {
            Settlement s = op.settlement;
            // The hand points at the table inside the Op, which the writer's local batch keeps
            // alive for the whole call.
            s.table = &op.table;
            if (journal_) {
                // The table of a kept hand is held until the batch ends, then waits as a snapshot
                // for the database.
                if (SettleOrKeep(store, s)) heldTables_.insert_or_assign(op.table.id, op.table);
                return;
            }
            for (int attempt = 1;; ++attempt) {
                const SettleOutcome o = store.Settle(s);
                if (o == SettleOutcome::Applied) {
                    log_.Info("hand ", s.threadIndex, " settled");
                    return;
                }
                if (o == SettleOutcome::AlreadyApplied) {
                    log_.Warn("hand ", s.threadIndex, " was settled already; not booked again");
                    return;
                }
                if (attempt >= kSettleAttempts) {
                    log_.Error("hand ", s.threadIndex, " could not be settled: ", store.LastError());
                    return;
                }
                // Attempt n waits n × 200 ms, so five attempts wait 200 + 400 + 600 + 800 = 2000
                // ms in all before the hand is given up.
                std::this_thread::sleep_for(std::chrono::milliseconds(kSettleRetryMs * attempt));
            }
        }
        case Op::Kind::Count:
            if (outage_) return;  // a visit's counters are not worth keeping
            if (!store.CountVisit(op.accountId, op.logins, op.drops))
                log_.Limited(LogLevel::Error, "count-write", "account counters could not be written: ", store.LastError());
            return;
        case Op::Kind::Leases:
            if (outage_) return;  // kept again at the next round
            if (!store.KeepLeases(instance_, op.accounts, std::time(nullptr), kLeaseSeconds))
                log_.Limited(LogLevel::Error, "lease-write", "seat leases could not be kept: ", store.LastError());
            return;
        case Op::Kind::Drop:
            // With a journal, a drop not made now is kept in failedDrops_ for the writer to retry;
            // without one it is logged and not tried again.
            if (journal_ && (outage_ || !store.DropTable(instance_, op.tableId))) {
                failedDrops_.push_back(op.tableId);
                return;
            }
            if (!journal_ && !store.DropTable(instance_, op.tableId))
                log_.Limited(LogLevel::Error, "table-write", "a closed table could not be removed: ", store.LastError());
            return;
    }
}

void StoreService::Enqueue(Op op) {
    // Inline mode has no journal, so a Settle takes the retry path and may sleep on the caller's
    // thread.
    if (mode_ == Mode::Inline) {
        Apply(*main_, op);
        return;
    }
    {
        std::lock_guard lock(writeMutex_);
        // A queued Settle carries the table as it is after the hand, and a Drop removes the table,
        // so either replaces any pending snapshot of that table.
        if (op.kind == Op::Kind::Settle) snapshots_.erase(op.table.id);
        if (op.kind == Op::Kind::Drop) snapshots_.erase(op.tableId);
        ops_.push_back(std::move(op));
    }
    writeWake_.notify_one();
}

void StoreService::Settle(Settlement settlement, TableRecord table) {
    Op op;
    op.kind = Op::Kind::Settle;
    op.settlement = std::move(settlement);
    op.settlement.instance = instance_;
    // The table is bound to the hand only when the Op is applied, by pointing at the Op's own
    // copy.
    op.settlement.table = nullptr;
    op.table = std::move(table);
    Enqueue(std::move(op));
}

void StoreService::CountVisit(std::int64_t accountId, int logins, int drops) {
    Op op;
    op.kind = Op::Kind::Count;
    op.accountId = accountId;
    op.logins = logins;
    op.drops = drops;
    Enqueue(std::move(op));
}

void StoreService::SaveTable(TableRecord table) {
    if (mode_ == Mode::Inline) {
        main_->SaveTables(instance_, {&table});
        return;
    }
    {
        std::lock_guard lock(writeMutex_);
        const int id = table.id;
        // Only the latest state of each table waits: a second SaveTable for table 4 before the
        // writer runs replaces the first.
        snapshots_.insert_or_assign(id, std::move(table));
    }
    writeWake_.notify_one();
}

void StoreService::KeepLeases(std::vector<std::int64_t> accountIds) {
    Op op;
    op.kind = Op::Kind::Leases;
    op.accounts = std::move(accountIds);
    Enqueue(std::move(op));
}

void StoreService::DropTable(int tableId) {
    Op op;
    op.kind = Op::Kind::Drop;
    op.tableId = tableId;
    Enqueue(std::move(op));
}

// ---- Logins ---------------------------------------------------------------------------

void StoreService::LoginWorker() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kWorkerNice);
    // The connection lives and dies on this thread.
    AccountStore store(location_, iterations_);
    std::string why;
    // A worker whose connection failed keeps running: at each job it tries to reconnect, and until
    // one succeeds it answers StoreFailed.
    bool open = store.Open(&why);
    if (!open) log_.Limited(LogLevel::Error, "login-store", "a login worker cannot open the store: ", why);
    std::unique_lock lock(loginMutex_);
    for (;;) {
        loginWake_.wait(lock, [this] { return stopLogins_ || !jobs_.empty(); });
        if (stopLogins_) return;
        LoginJob job = std::move(jobs_.front());
        jobs_.pop_front();
        // Cancelling consumes the ticket here, so each cancel skips at most one job; a skipped job
        // still lowers the in-flight count.
        const bool skip = cancelled_.erase(job.ticket) > 0;
        lock.unlock();
        if (!skip) {
            if (!open) open = store.Reconnect();
            if (open) {
                RunLogin(job, store);
            } else {
                std::lock_guard verdictLock(loginMutex_);
                verdicts_.push_back(LoginVerdict{job.ticket, AuthResult::StoreFailed, {}, false});
            }
            // Called without the lock after every verdict, StoreFailed ones included.
            if (notify_) notify_();
        }
        lock.lock();
        --loginsInFlight_;
        // Wakes Flush, which waits for the count to reach zero.
        loginDone_.notify_all();
    }
}

void StoreService::RunLogin(const LoginJob& job, AccountStore& store) {
    LoginVerdict v;
    v.ticket = job.ticket;
    AccountStore::Auth auth = store.Authenticate(job.name, job.credential);
    // A connection the database dropped (it restarted) is made again at once, so that the
    // first login after the database is back is not turned away.
    if (auth.result == AuthResult::StoreFailed && store.Reconnect()) auth = store.Authenticate(job.name, job.credential);
    v.result = auth.result;
    v.account = auth.account;
    if (auth.result == AuthResult::UnknownAccount && job.createIfUnknown) {
        // If Create fails, a second Authenticate tells a name taken by a concurrent login apart
        // from a store failure.
        if (auto created = store.Create(job.fresh, job.credential)) {
            v.result = AuthResult::Accepted;
            v.account = *created;
            v.created = true;
        } else if (auto raced = store.Authenticate(job.name, job.credential); raced.result != AuthResult::UnknownAccount) {
            // Made by another login meanwhile (another connection, another server).
            v.result = raced.result;
            v.account = raced.account;
        } else {
            v.result = AuthResult::StoreFailed;
        }
    }
    if (v.result == AuthResult::Accepted && job.takeLease) {
        // One seat across every server of the database: an account playing at another
        // one is turned away until it leaves there (or that server's lease runs out).
        switch (store.TakeLease(v.account.id, instance_, std::time(nullptr), kLeaseSeconds)) {
            case LeaseOutcome::Taken: break;
            case LeaseOutcome::HeldElsewhere: v.seatedElsewhere = true; break;
            case LeaseOutcome::Failed: v.result = AuthResult::StoreFailed; break;
        }
    }
    std::lock_guard lock(loginMutex_);
    verdicts_.push_back(std::move(v));
}

void StoreService::SubmitLogin(LoginJob job) {
    // Counted in both modes, before the job runs.
    ++submitted_;
    if (mode_ == Mode::Inline) {
        RunLogin(job, *main_);
        return;
    }
    {
        std::lock_guard lock(loginMutex_);
        ++loginsInFlight_;
        jobs_.push_back(std::move(job));
    }
    loginWake_.notify_one();
}

void StoreService::CancelLogin(std::uint64_t ticket) {
    if (mode_ == Mode::Inline) return;
    std::lock_guard lock(loginMutex_);
    // The ticket waits here until a worker dequeues its job or TakeVerdicts sees its verdict.
    cancelled_.insert(ticket);
    // A verdict already reached is dropped by the game thread, which forgot the ticket.
}

void StoreService::TakeVerdicts(std::vector<LoginVerdict>& out) {
    std::lock_guard lock(loginMutex_);
    for (auto& v : verdicts_) {
        // Each verdict clears its ticket, so a cancel that came too late does not linger in
        // cancelled_.
        cancelled_.erase(v.ticket);
        out.push_back(std::move(v));
    }
    verdicts_.clear();
}

std::size_t StoreService::PendingLogins() const {
    std::lock_guard lock(loginMutex_);
    return loginsInFlight_;
}

void StoreService::Flush() {
    if (mode_ == Mode::Inline) return;
    {
        std::unique_lock lock(loginMutex_);
        // Logins come first: every verdict is reached before the writer's queues are checked.
        loginDone_.wait(lock, [this] { return loginsInFlight_ == 0; });
    }
    std::unique_lock lock(writeMutex_);
    // With the database away, the tables wait for it and the kept hands are on the disk.
    writeIdle_.wait(lock, [this] {
        // During an outage, pending snapshots do not hold Flush up; a writer that never started or
        // has ended lets it return at once.
        return (ops_.empty() && (snapshots_.empty() || outage_) && !writing_) || !writer_.joinable();
    });
}

}  // namespace zindle::server

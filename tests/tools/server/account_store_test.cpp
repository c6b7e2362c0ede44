// The account store against both databases: SQLite in a temporary file and PostgreSQL in
// a fresh database of the server that scripts/test.sh starts (ZINDLE_TEST_POSTGRES). A
// PostgreSQL case fails with the reason when that server is not there.

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>
#include <sys/stat.h>
#include <thread>

#include "server/account_store.h"
#include "server/logger.h"
#include "server/store_service.h"
#include "server/store_location.h"
#include "server/table_record.h"
#include "store_fixture.h"

namespace zindle::server::testing {
namespace {

// Builds an account whose nick equals its name and gives it the coin balance passed in; every
// other field keeps Account's defaults.
Account Named(const std::string& name, std::int64_t coins = 10000) {
    Account a;
    a.name = name;
    a.nick = name;
    a.coins = coins;
    return a;
}

class AccountStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // ASSERT in SetUp stops the test and prints the database's own reason when it cannot be
        // made ready.
        db_ = std::make_unique<TestDatabase>(GetParam());
        ASSERT_TRUE(db_->Ready()) << db_->Why();
    }
    // Returns the store even when Open fails, because EXPECT_TRUE only records the error, so the
    // test goes on and fails at its own checks.
    std::unique_ptr<AccountStore> OpenStore() {
        auto s = std::make_unique<AccountStore>(db_->Location(), 1000);
        std::string error;
        EXPECT_TRUE(s->Open(&error)) << error;
        return s;
    }
    std::unique_ptr<TestDatabase> db_;
};

TEST_P(AccountStoreTest, CredentialsAreCheckedAgainstTheDigestOnly) {
    auto store = OpenStore();
    // A name can be created only once. A password differing only in case counts as a wrong
    // credential, and an unknown name is reported apart from a wrong password.
    ASSERT_TRUE(store->Create(Named("alice"), "secret"));
    EXPECT_FALSE(store->Create(Named("alice"), "other")) << "a name is taken once";
    EXPECT_EQ(store->Authenticate("alice", "secret").result, AuthResult::Accepted);
    EXPECT_EQ(store->Authenticate("alice", "Secret").result, AuthResult::WrongCredential);
    EXPECT_EQ(store->Authenticate("bob", "secret").result, AuthResult::UnknownAccount);
    EXPECT_EQ(store->Authenticate("alice", "secret").account.coins, 10000);
    // The same derivation as any PBKDF2-HMAC-SHA256 (RFC 7914's test vector, one round).
    const std::string d = DeriveCredentialDigest("passwd", "salt", 1);
    // Only three bytes of the digest, the first two and the 32nd, are compared against the known
    // answer.
    EXPECT_EQ(static_cast<unsigned char>(d[0]), 0x55u);
    EXPECT_EQ(static_cast<unsigned char>(d[1]), 0xacu);
    EXPECT_EQ(static_cast<unsigned char>(d[31]), 0xbcu);
}

TEST_P(AccountStoreTest, AHandIsBookedOnceWithTheTableAsItWasAfterIt) {
    auto store = OpenStore();
    const Account a = *store->Create(Named("alice", 10000), "pw");
    const Account b = *store->Create(Named("bob", 50), "pw");
    TableRecord table;
    table.id = 7;
    table.handsPlayed = 1;
    table.seats[0].kind = SeatRecord::Kind::Human;
    table.seats[0].name = "alice";
    Settlement s;
    s.uid = "hand-1";
    s.instance = "one";
    s.threadIndex = 101;
    // Bob's row asks for 120 but he holds 50, so he pays 50 and alice gains only that: 10000 + 50
    // = 10050.
    s.rows = {{a.id, 120}, {b.id, -120}};
    // The table snapshot is stored with the settlement under the instance name "one", which is why
    // LoadTables("one") finds it below with handsPlayed 1.
    s.table = &table;
    std::vector<Account> after;
    ASSERT_EQ(store->Settle(s, &after), SettleOutcome::Applied) << store->LastError();
    EXPECT_EQ(store->Load("alice")->coins, 10050) << "paid what bob had, not a coin more";
    EXPECT_EQ(store->Load("alice")->wins, 1);
    EXPECT_EQ(store->Load("bob")->coins, 0) << "coins never go below nothing";
    EXPECT_EQ(store->Load("bob")->points, 1) << "points that would go below nothing become 1";
    EXPECT_EQ(store->Load("bob")->losses, 1);
    ASSERT_EQ(after.size(), 2u);

    // The repeated uid is what makes this AlreadyApplied, and the unchanged balance after it shows
    // that nothing moved.
    EXPECT_EQ(store->Settle(s), SettleOutcome::AlreadyApplied) << "a hand booked again changes nothing";
    EXPECT_EQ(store->Load("alice")->coins, 10050);
    const auto tables = store->LoadTables("one");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].handsPlayed, 1);
    EXPECT_TRUE(store->LoadTables("two").empty()) << "tables belong to their server";
    EXPECT_TRUE(store->DropTable("one", 7));
    EXPECT_TRUE(store->LoadTables("one").empty());
}

TEST_P(AccountStoreTest, TwoConnectionsBookingTheSamePlayersAtOnceLoseAndDoubleNothing) {
    std::int64_t aliceId = 0, bobId = 0;
    {
        auto store = OpenStore();
        aliceId = store->Create(Named("alice", 100000), "pw")->id;
        bobId = store->Create(Named("bob", 100000), "pw")->id;
    }
    // Of the 40 hands per thread, i = 0, 5, …, 35 are shared, which is 8 hands. So 2 * 40 - 8 = 72
    // are applied, and alice ends at 100000 + 720.
    constexpr int kHands = 40;
    std::atomic<int> applied{0};
    std::atomic<int> failures{0};
    auto book = [&](int server) {
        // Each thread opens its own store, so the two bookings go through separate database
        // connections, as two servers would.
        AccountStore store(db_->Location(), 1000);
        std::string error;
        if (!store.Open(&error)) {
            ++failures;
            return;
        }
        for (int i = 0; i < kHands; ++i) {
            Settlement s;
            // Each server books its own hands, and both try a shared one every fifth hand.
            s.uid = (i % 5 == 0) ? "shared-" + std::to_string(i) : "s" + std::to_string(server) + "-" + std::to_string(i);
            s.instance = "s" + std::to_string(server);
            s.rows = {{aliceId, 10}, {bobId, -10}};
            // A Failed result from either thread, including one lost while racing on a shared uid,
            // is counted and fails the test. The thread that loses on a shared hand must get
            // AlreadyApplied instead.
            switch (store.Settle(s)) {
                case SettleOutcome::Applied: ++applied; break;
                case SettleOutcome::AlreadyApplied: break;
                case SettleOutcome::Failed: ++failures; break;
            }
        }
    };
    std::thread one(book, 1), two(book, 2);
    one.join();
    two.join();
    ASSERT_EQ(failures.load(), 0);
    const int expected = 2 * kHands - kHands / 5;  // the shared hands once
    EXPECT_EQ(applied.load(), expected);
    auto store = OpenStore();
    EXPECT_EQ(store->Load("alice")->coins, 100000 + 10 * expected);
    EXPECT_EQ(store->Load("bob")->coins, 100000 - 10 * expected);
    EXPECT_EQ(store->Load("alice")->wins, expected);
}

TEST_P(AccountStoreTest, VisitsAreCountedOnTopOfWhatIsThere) {
    auto store = OpenStore();
    const Account a = *store->Create(Named("alice"), "pw");
    // The two counts are added to what is stored: (1, 0) and then (1, 1) leave logins at 2 and
    // drops at 1.
    EXPECT_TRUE(store->CountVisit(a.id, 1, 0));
    EXPECT_TRUE(store->CountVisit(a.id, 1, 1));
    EXPECT_EQ(store->Load("alice")->logins, 2);
    EXPECT_EQ(store->Load("alice")->drops, 1);
}

// Losers pay what the database holds, and winners share no more than that: a hand that
// says a loser owes more than it has (another server spent it) makes no coins.
TEST_P(AccountStoreTest, ASettlementNeverPaysOutMoreThanTheLosersPaid) {
    auto store = OpenStore();
    const Account spender = *store->Create(Named("spender", 69), "pw");
    const Account x = *store->Create(Named("x", 1000), "pw");
    const Account y = *store->Create(Named("y", 1000), "pw");
    Settlement s;
    s.uid = "hand-zero-sum";
    s.instance = "b";
    s.threadIndex = 5;
    // The winners claim 532 but spender holds only 69. That 69 is split 300 : 232, which is about
    // 38.9 and 30.1, so x gains 39 and y gains 30 and the total stays 2069.
    s.rows = {{spender.id, -532}, {x.id, 300}, {y.id, 232}};
    ASSERT_EQ(store->Settle(s), SettleOutcome::Applied) << store->LastError();
    const std::int64_t total =
        store->Load("spender")->coins + store->Load("x")->coins + store->Load("y")->coins;
    EXPECT_EQ(total, 69 + 2000) << "zero-sum";
    EXPECT_EQ(store->Load("spender")->coins, 0);
    EXPECT_EQ(store->Load("x")->coins, 1039) << "69 shared as 300 : 232, rounding to the larger winner";
    EXPECT_EQ(store->Load("y")->coins, 1030);

    struct Case {
        const char* what;
        std::vector<std::pair<std::int64_t, std::int64_t>> held;
        std::vector<std::int64_t> after;
    };
    // Each case lists (held, change) per player and the coins each one ends with. In "two losers,
    // one short", the losers pay 100 + 100, so the sole winner gets 200 of the 400 he claimed.
    const std::vector<Case> cases = {
        {"losers cover it", {{500, -200}, {10, 150}, {10, 50}}, {300, 160, 60}},
        {"a winner against the bank (bots are not booked)", {{10, 300}}, {310}},
        {"two losers, one short", {{100, -300}, {1000, -100}, {0, 400}}, {0, 900, 200}},
        {"nothing paid", {{0, -100}, {5, 100}}, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZeroSumCoins(c.held), c.after);
    }
}

// One account, one seat across the servers of a database: the lease names its server
// until that server frees it or stops keeping it alive.
TEST_P(AccountStoreTest, ASeatLeaseIsOneServersUntilFreedOrExpired) {
    auto store = OpenStore();
    const std::int64_t id = store->Create(Named("spender", 600), "pw")->id;
    const std::int64_t other = store->Create(Named("other", 600), "pw")->id;
    // Times are plain numbers. After the keep at t + 50 with 60, the lease still holds at t + 100
    // and has lapsed by t + 111.
    const std::int64_t t = 1'000'000;
    EXPECT_EQ(store->TakeLease(id, "a", t, 60), LeaseOutcome::Taken);
    EXPECT_EQ(store->TakeLease(id, "b", t + 1, 60), LeaseOutcome::HeldElsewhere);
    EXPECT_EQ(store->TakeLease(id, "a", t + 2, 60), LeaseOutcome::Taken) << "its own server again";
    EXPECT_TRUE(store->KeepLeases("a", {id}, t + 50, 60));
    EXPECT_EQ(store->TakeLease(id, "b", t + 100, 60), LeaseOutcome::HeldElsewhere) << "kept alive";
    EXPECT_EQ(store->TakeLease(id, "b", t + 111, 60), LeaseOutcome::Taken) << "expired";
    EXPECT_EQ(store->TakeLease(other, "b", t + 111, 60), LeaseOutcome::Taken);
    // Keeping a set of leases frees that server's leases outside the set. Because b keeps only
    // other, spender is free for a at t + 113, and keeping the empty set at t + 114 frees other as
    // well.
    EXPECT_TRUE(store->KeepLeases("b", {other}, t + 112, 60)) << "spender left b";
    EXPECT_EQ(store->TakeLease(id, "a", t + 113, 60), LeaseOutcome::Taken) << "freed";
    EXPECT_EQ(store->TakeLease(other, "a", t + 113, 60), LeaseOutcome::HeldElsewhere);
    EXPECT_TRUE(store->KeepLeases("b", {}, t + 114, 60));
    EXPECT_EQ(store->TakeLease(other, "a", t + 115, 60), LeaseOutcome::Taken);
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountStoreTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return p.param == StoreKind::Sqlite ? "Sqlite" : "Postgres"; });

TEST(AccountFile, IsReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("accounts.db").toStdString();
    // Under umask 022 a new file would be 0644, so ending at 0600 shows the store sets the mode
    // itself. The old umask is restored before the check.
    const mode_t old = ::umask(022);
    {
        AccountStore store(StoreLocation::SqliteFile(path), 1000);
        std::string error;
        ASSERT_TRUE(store.Open(&error)) << error;
        ASSERT_TRUE(store.Create(Named("alice"), "pw"));
    }
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file an older server left readable by everyone (0644, and its journal files with it)
// is the owner's alone after the next start, which says so once.
TEST(AccountFile, AnOpenFileAndItsJournalsAreTightenedAtStartAndThatIsSaidOnce) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("accounts.db").toStdString();
    {
        AccountStore store(StoreLocation::SqliteFile(path), 1000);
        std::string error;
        ASSERT_TRUE(store.Open(&error)) << error;
    }
    // SQLite keeps its write-ahead log and shared-memory files beside the database under these
    // suffixes. Each one is created or reset to 0644 to stand for a file left readable by
    // everyone.
    const std::vector<std::string> files{path, path + "-wal", path + "-shm"};
    for (const std::string& f : files) {
        const int fd = ::open(f.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << f;
        ASSERT_EQ(::fchmod(fd, 0644), 0);
        ::close(fd);
    }
    std::ostringstream text;
    Logger log(LogLevel::Info, &text);
    // Two starts on the same log. The first checks the modes and that each path was logged. The
    // second finds the files already 0600, and the search below for a second "(0600)" shows the
    // notice came only once.
    for (int run = 0; run < 2; ++run) {
        StoreService service(StoreLocation::SqliteFile(path), 1000, "test", log, StoreService::Mode::Inline);
        std::string error;
        ASSERT_TRUE(service.Open(&error)) << error;
        if (run > 0) continue;
        // Flushed before text is read, so buffered log lines are in the stream.
        log.Flush();
        // While the store is open: SQLite removes its journal files when it closes.
        for (const std::string& f : files) {
            SCOPED_TRACE(f);
            struct stat st {};
            ASSERT_EQ(::stat(f.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_NE(text.str().find(f), std::string::npos) << text.str();
        }
    }
    log.Flush();
    const auto first = text.str().find("(0600)");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.str().find("(0600)", first + 1), std::string::npos) << "once\n" << text.str();
}

TEST(StoreLocationText, PostgresLocationsCarryNoPassword) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
        const char* user;
        const char* database;
    };
    // Only user@host[:port]/database passes, with 5432 used when no port is given. A password in
    // the text, a missing user, a missing database or port 0 is refused.
    const Case cases[] = {
        {"postgresql://game@db.example/zindle", true, "db.example", 5432, "game", "zindle"},
        {"postgres://game@10.0.0.5:6543/z", true, "10.0.0.5", 6543, "game", "z"},
        {"postgresql://game:hunter2@db/zindle", false, "", 0, "", ""},
        {"postgresql://db/zindle", false, "", 0, "", ""},
        {"postgresql://game@db", false, "", 0, "", ""},
        {"postgresql://game@db:0/zindle", false, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const auto l = ParseStoreLocation(c.text, &why);
        ASSERT_EQ(l.has_value(), c.ok) << why;
        if (!c.ok) continue;
        EXPECT_EQ(l->kind, StoreLocation::Kind::Postgres);
        EXPECT_EQ(l->host, c.host);
        EXPECT_EQ(l->port, c.port);
        EXPECT_EQ(l->user, c.user);
        EXPECT_EQ(l->database, c.database);
    }
    // A plain file name parses as an SQLite location, and the reason pointer may be null.
    EXPECT_EQ(ParseStoreLocation("accounts.db", nullptr)->kind, StoreLocation::Kind::Sqlite);
}

}  // namespace
}  // namespace zindle::server::testing

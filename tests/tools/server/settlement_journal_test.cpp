// The journal of settled hands the database has not taken: its lines survive a crash
// while one was written, one server at a time keeps it, and the next run books what it
// holds in order, a hand booked already changing nothing.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "server/account_store.h"
#include "server/logger.h"
#include "server/settlement_journal.h"
#include "server/store_service.h"

namespace zindle::server::testing {
namespace {

Settlement Hand(const std::string& uid, std::uint32_t thread, std::vector<SettlementRow> rows) {
    Settlement s;
    s.uid = uid;
    s.instance = "game 1\t\n";
    s.threadIndex = thread;
    s.rows = std::move(rows);
    return s;
}

TEST(SettlementJournal, KeepsWholeLinesOnlyAndOneServerAtATime) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("settling").toStdString();
    {
        SettlementJournal j(path);
        ASSERT_TRUE(j.Open(nullptr));
        ASSERT_TRUE(j.Append(Hand("a1", 7, {{1, 300}, {2, -100}, {3, -200}})));
        ASSERT_TRUE(j.Append(Hand("b2", 8, {{1, -50}, {2, 50}})));
        SettlementJournal other(path);
        std::string why;
        EXPECT_FALSE(other.Open(&why)) << "a second server on the same file";
        EXPECT_NE(why.find("another server"), std::string::npos) << why;
    }
    {
        // A crash in the middle of a line: that line was never reported as kept.
        std::ofstream(path, std::ios::app) << "h1 6331 67";
    }
    {
        SettlementJournal j(path);
        ASSERT_TRUE(j.Open(nullptr));
        ASSERT_EQ(j.Pending().size(), 2u);
        EXPECT_EQ(j.Pending()[0].uid, "a1");
        EXPECT_EQ(j.Pending()[0].instance, "game 1\t\n");
        EXPECT_EQ(j.Pending()[0].threadIndex, 7u);
        ASSERT_EQ(j.Pending()[0].rows.size(), 3u);
        EXPECT_EQ(j.Pending()[0].rows[2].finalScore, -200);
        EXPECT_EQ(j.Pending()[1].rows[1].accountId, 2);
        ASSERT_TRUE(j.Append(Hand("c3", 9, {{3, 10}})));
    }
    SettlementJournal j(path);
    ASSERT_TRUE(j.Open(nullptr));
    ASSERT_EQ(j.Pending().size(), 3u) << "a line kept after the torn one is read back whole";
    EXPECT_EQ(j.Pending()[2].uid, "c3");
    ASSERT_TRUE(j.Clear());
    EXPECT_TRUE(j.Empty());
}

// A run that ended with hands kept: the next one books them first, in order; one that
// the database took already (the run ended before it emptied its journal) is not
// booked twice.
TEST(SettlementJournal, TheNextRunBooksWhatItKeptOnceEach) {
    QTemporaryDir dir;
    const std::string db = dir.filePath("accounts.db").toStdString();
    const std::string path = dir.filePath("settling").toStdString();
    std::int64_t alice = 0, bob = 0;
    {
        AccountStore store(StoreLocation::SqliteFile(db), 1000);
        ASSERT_TRUE(store.Open(nullptr));
        Account a;
        a.name = a.nick = "alice";
        a.coins = 1000;
        alice = store.Create(a, "pw")->id;
        a.name = a.nick = "bob";
        bob = store.Create(a, "pw")->id;
        Settlement first = Hand("h-1", 1, {{alice, 100}, {bob, -100}});
        first.instance = "test";
        ASSERT_EQ(store.Settle(first), SettleOutcome::Applied);
        SettlementJournal j(path);
        ASSERT_TRUE(j.Open(nullptr));
        ASSERT_TRUE(j.Append(first));
        Settlement second = Hand("h-2", 2, {{alice, -30}, {bob, 30}});
        second.instance = "test";
        ASSERT_TRUE(j.Append(second));
    }
    std::ostringstream text;
    Logger log(LogLevel::Info, &text);
    {
        StoreService service(StoreLocation::SqliteFile(db), 1000, "test", log);
        service.SetJournal(path);
        ASSERT_TRUE(service.Open(nullptr));
        service.Flush();
        for (int i = 0; i < 100 && text.str().find("is empty") == std::string::npos; ++i) {
            log.Flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(service.Store().Load("alice")->coins, 1070);
        EXPECT_EQ(service.Store().Load("bob")->coins, 930);
    }
    log.Flush();
    EXPECT_NE(text.str().find("hand 1 was settled already"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("hand 2 settled from the journal"), std::string::npos) << text.str();
    SettlementJournal j(path);
    ASSERT_TRUE(j.Open(nullptr));
    EXPECT_TRUE(j.Empty());
}

}  // namespace
}  // namespace zindle::server::testing

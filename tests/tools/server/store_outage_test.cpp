// The database goes away in the middle of play: a PostgreSQL cluster of the test's own
// (scripts/postgres.sh, as the test run's shared one is started) ended at once as in a
// crash, and started again. Every hand the players were shown as over is booked, once,
// with the amounts they were shown; logins work again as soon as the database is back.

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "server/store_location.h"
#include "server_processes.h"

namespace zindle::server::testing {
namespace {

// A cluster in a temporary folder, ended with the test.
class PrivatePostgres {
public:
    PrivatePostgres() {
        const QString out = Run("start");
        const auto at = out.indexOf("ZINDLE_TEST_POSTGRES=");
        if (at < 0) {
            why_ = "scripts/postgres.sh start failed: " + out.toStdString();
            return;
        }
        location_ = out.mid(at + 21).trimmed().toStdString();
    }
    ~PrivatePostgres() { Run("stop"); }
    bool Ready() const { return !location_.empty(); }
    const std::string& Why() const { return why_; }
    const std::string& Location() const { return location_; }
    bool Crash() { return Run("crash", &ok_), ok_; }
    bool Resume() { return Run("resume", &ok_), ok_; }

private:
    QString Run(const char* action, bool* ok = nullptr) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("bash", {ZINDLE_POSTGRES_SCRIPT, action, dir_.path()});
        p.waitForFinished(90000);
        if (ok) *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return QString::fromUtf8(p.readAll());
    }
    QTemporaryDir dir_;
    std::string location_;
    std::string why_;
    bool ok_ = false;
};

// What the database booked: the coins of an account, the hands recorded.
struct Booked {
    explicit Booked(const std::string& location) {
        const auto l = ParseStoreLocation(location, nullptr);
        db_ = QSqlDatabase::addDatabase("QPSQL", "outage-check");
        db_.setHostName(QString::fromStdString(l->host));
        db_.setPort(l->port);
        db_.setUserName(QString::fromStdString(l->user));
        db_.setDatabaseName(QString::fromStdString(l->database));
        ok = db_.open();
    }
    ~Booked() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase("outage-check");
    }
    std::int64_t Number(const QString& sql, const QString& bind = {}) {
        QSqlQuery q(db_);
        q.prepare(sql);
        if (!bind.isEmpty()) q.addBindValue(bind);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    }
    bool ok = false;

private:
    QSqlDatabase db_;
};

constexpr int kOutageMs = 10000;

TEST(DatabaseOutage, EveryHandShownAsSettledIsBookedOnceWhenTheDatabaseIsBack) {
    PrivatePostgres pg;
    ASSERT_TRUE(pg.Ready()) << pg.Why();
    QTemporaryDir dir;
    Server server(pg.Location(), "outage",
                  {"--bots", "0", "--journal", dir.filePath("settling")});
    ASSERT_TRUE(server.Listening()) << server.Log();

    const std::array<std::string, 3> names{"ann", "ben", "cat"};
    std::array<std::unique_ptr<Player>, 3> players;
    for (std::size_t i = 0; i < 3; ++i) {
        players[i] = std::make_unique<Player>(server.port, names[i]);
        ASSERT_TRUE(players[i]->LogIn()) << server.Log();
        players[i]->readyAfterEachHand = true;
        players[i]->callTiles = true;
        players[i]->replyDelayMs = 30;
    }
    for (auto& p : players) p->Ready();
    auto hands = [&] { return players[0]->handsOver; };
    ASSERT_TRUE(WaitUntil([&] { return hands() >= 3; }, 60000)) << server.Log();

    // Every PostgreSQL process ends at once; play goes on.
    ASSERT_TRUE(pg.Crash());
    const int before = hands();
    QElapsedTimer away;
    away.start();
    ASSERT_TRUE(WaitUntil([&] { return hands() >= before + 5 && away.elapsed() >= kOutageMs; }, 60000)) << server.Log();
    ASSERT_TRUE(server.Logged("cannot be reached")) << server.Log();

    ASSERT_TRUE(pg.Resume());
    QElapsedTimer back;
    back.start();
    Player late(server.port, "dan");
    EXPECT_EQ(late.LoginOutcome(5000), 1) << "a login as soon as the database is back\n" << server.Log();
    const auto loginMs = back.elapsed();
    EXPECT_LT(loginMs, 2000);
    const int during = hands();
    ASSERT_TRUE(WaitUntil([&] { return hands() >= during + 3; }, 60000)) << server.Log();

    // No more hands: the players stop declaring ready, and the last hand's over reaches all.
    for (auto& p : players) p->readyAfterEachHand = false;
    int last = -1;
    while (last != hands()) {
        last = hands();
        WaitUntil([] { return false; }, 1500);
    }
    for (auto& p : players) ASSERT_EQ(p->handsOver, last);

    Booked booked(pg.Location());
    ASSERT_TRUE(booked.ok);
    const auto recorded = [&] { return booked.Number("SELECT count(*) FROM settlements"); };
    WaitUntil([&] { return recorded() >= last; }, 20000);
    EXPECT_EQ(recorded(), last) << "hands shown as over " << last << "\n" << server.Log();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(booked.Number("SELECT coins FROM accounts WHERE name = ?", QString::fromStdString(names[i])),
                  10000 + players[i]->finals);
    }
    const QByteArray& log = server.FullLog();
    EXPECT_EQ(log.count("cannot be reached"), 1) << server.Log();
    EXPECT_EQ(log.count("reachable again"), 1) << server.Log();
    EXPECT_FALSE(log.contains("could not be settled"));
    // Nothing else the outage made is said once per attempt (Qt's own warnings included).
    EXPECT_LE(log.count("Connection refused"), 2) << server.Log();
    std::printf("hands shown as over %d, booked %lld; kept while the database was away: %d; a login %lld ms after it "
                "was back; finals shown %lld/%lld/%lld\n",
                last, static_cast<long long>(recorded()), during - before, static_cast<long long>(loginMs),
                static_cast<long long>(players[0]->finals), static_cast<long long>(players[1]->finals),
                static_cast<long long>(players[2]->finals));
}

}  // namespace
}  // namespace zindle::server::testing

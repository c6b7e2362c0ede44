// The server binary as separate processes: two on one PostgreSQL database, as on two
// machines, where a player plays a hand on one and logs in on the other with the coins the
// hand left; and one that runs out of file descriptors.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"
#include "server_processes.h"
#include "store_fixture.h"

namespace zindle::server::testing {
namespace {

namespace pr = zindle::protocol;

TEST(TwoServers, AHandPlayedOnOneIsPaidOnTheOther) {
    TestDatabase db(StoreKind::Postgres);
    ASSERT_TRUE(db.Ready()) << db.Why();
    Server a(db.Text(), "a");
    Server b(db.Text(), "b");
    ASSERT_TRUE(a.Listening()) << a.Log();
    ASSERT_TRUE(b.Listening()) << b.Log();

    std::int64_t final = 0;
    {
        Player carol(a.port, "carol");
        ASSERT_TRUE(carol.LogIn()) << a.Log();
        EXPECT_EQ(*carol.ownCoins, 10000);
        // Two bots join and declare ready; carol passes until the hand is over.
        carol.Ready();
        ASSERT_TRUE(WaitUntil([&] { return carol.handFinal.has_value(); }, 120000)) << a.Log();
        final = *carol.handFinal;
        ASSERT_TRUE(WaitUntil([&] { return a.Logged(" settled"); }, 10000)) << a.Log();
        // She leaves A (a player who only drops keeps her seat there for a while).
        carol.Leave();
        ASSERT_TRUE(WaitUntil([&] { return a.Logged("carol left table"); }, 10000)) << a.Log();
        WaitUntil([] { return false; }, 1500);  // A tells the database within a second
    }
    Player again(b.port, "carol");
    ASSERT_TRUE(again.LogIn()) << b.Log();
    EXPECT_EQ(*again.ownCoins, static_cast<double>(std::max<std::int64_t>(0, 10000 + final)))
        << "final score of the hand " << final;
}

// One account, one seat across the servers of a database: logged in at A, it is refused
// at B until it leaves A, and then A refuses it while it plays at B.
TEST(TwoServers, AnAccountPlaysAtOneServerAtATime) {
    TestDatabase db(StoreKind::Postgres);
    ASSERT_TRUE(db.Ready()) << db.Why();
    Server a(db.Text(), "a");
    Server b(db.Text(), "b");
    ASSERT_TRUE(a.Listening()) << a.Log();
    ASSERT_TRUE(b.Listening()) << b.Log();

    auto player = std::make_unique<Player>(a.port, "spender");
    ASSERT_TRUE(player->LogIn()) << a.Log();
    {
        Player twin(b.port, "spender");
        EXPECT_EQ(twin.LoginOutcome(10000), pr::login_reply::kGameRefused) << b.Log();
    }
    EXPECT_TRUE(WaitUntil([&] { return b.Logged("plays at another server"); }, 5000)) << b.Log();

    // Leaving A frees the seat within a few seconds.
    player->Leave();
    QElapsedTimer t;
    t.start();
    std::unique_ptr<Player> onB;
    while (t.elapsed() < 10000) {
        onB = std::make_unique<Player>(b.port, "spender");
        if (onB->LoginOutcome(10000) == pr::login_reply::kAccepted) break;
        onB.reset();
        WaitUntil([] { return false; }, 200);
    }
    ASSERT_TRUE(onB) << a.Log();
    std::printf("spender sat down at B %lld ms after leaving A\n", static_cast<long long>(t.elapsed()));
    Player back(a.port, "spender");
    EXPECT_EQ(back.LoginOutcome(10000), pr::login_reply::kGameRefused) << a.Log();
}

// Out of file descriptors, the server says so once a second at most and rests its
// listener instead of spinning on it; connections that wait are taken once descriptors
// are free again.
TEST(OutOfDescriptors, AcceptFailuresAreLoggedOnceABurstAndTheServerRecovers) {
    QTemporaryDir dir;
    const int port = FreeLoopbackPort();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray log;
    QObject::connect(&server, &QProcess::readyRead, [&] { log += server.readAll(); });
    // prlimit (util-linux) gives the server few descriptors.
    server.start("prlimit", {"--nofile=64", ZINDLE_SERVER_BINARY, "--port", QString::number(port), "--host", "127.0.0.1",
                             "--db", dir.filePath("a.db"), "--open", "--bots", "0", "--hash-iterations", "1000"});
    ASSERT_TRUE(WaitUntil([&] { return log.contains("listening on port"); }, 15000)) << log.toStdString();

    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 120; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    }
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(WaitUntil([&] { return log.contains("cannot accept connections"); }, 10000)) << log.toStdString();
    WaitUntil([] { return false; }, 3000);
    const double seconds = static_cast<double>(t.elapsed()) / 1000.0;
    const auto lines = log.count("cannot accept connections");
    EXPECT_LE(lines, static_cast<qsizetype>(seconds) + 2) << log.toStdString();

    // Descriptors come free; a new player logs in.
    clients.clear();
    Player late(port, "late");
    EXPECT_TRUE(late.LogIn()) << log.right(2000).toStdString();
    server.terminate();
    server.waitForFinished(5000);
}

}  // namespace
}  // namespace zindle::server::testing

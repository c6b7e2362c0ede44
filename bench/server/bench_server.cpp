// How long the server's game logic takes: deals of ready hands, winning sets, bot
// decisions and whole hands played by the core on a simulated clock. Prints one line each.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <sstream>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "protocol/builders.h"
#include "server/account_store.h"
#include "server/bot_brain.h"
#include "server/server_core.h"
#include "server/store_service.h"
#include "server/ready_deals.h"
#include "server/tiles.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace zindle::server;

double referenceUs = 0;  // a plain shuffle of the 108 tiles, measured first

template <typename F>
void Measure(const char* what, int n, F&& f) {
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) f(i);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / n;
    if (referenceUs == 0) referenceUs = us;
    std::printf("%-40s %8d runs %12.2f us/run %10.1f x a shuffle\n", what, n, us, us / referenceUs);
}

class NullTransport : public Transport {
public:
    void Send(ConnId, const zindle::protocol::Packet&) override { ++sent; }
    void Close(ConnId) override {}
    long sent = 0;
};
// Player number i connects and logs in (the accounts are open), and takes a seat.
void LogIn(ServerCore& core, int i, Ms now) {
    const auto conn = static_cast<ConnId>(i + 1);
    core.OnConnect(conn, now);
    core.OnPacket(conn, *zindle::protocol::BuildLogin("p" + std::to_string(i), "x"), now);
    core.CompleteLogins(now);
}

// The processor time of one tick of the server with `tables` tables of a person and two
// bots in play: the sweep over every connection and table that runs ten times a second.
void TimeTicks(StoreService& store, Logger& log, int tables) {
    NullTransport net;
    ServerConfig config;
    config.openRegistration = true;
    config.botDelayMs = 0;
    ServerCore core(config, store, net, log);
    for (int i = 0; i < tables; ++i) LogIn(core, 100000 + i, 0);
    const auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
    };
    Ms now = 0;
    for (; now < 60 * 1000; now += 100) core.Tick(now);  // hands under way
    constexpr int kTicks = 600;
    const double start = cpu();
    for (int i = 0; i < kTicks; ++i, now += 100) core.Tick(now);
    const double us = (cpu() - start) / kTicks;
    char what[64];
    std::snprintf(what, sizeof what, "a tick at %d tables (processor time)", tables);
    std::printf("%-40s %8d ticks %12.2f us/tick %10.1f x a shuffle\n", what, kTicks, us, us / referenceUs);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Rng rng(1);
    volatile std::size_t sink = 0;
    std::vector<int> wall(108);
    for (int i = 0; i < 108; ++i) wall[i] = i / 4;
    Measure("shuffle of 108 tiles (reference)", 20000, [&](int) {
        std::shuffle(wall.begin(), wall.end(), rng);
        sink = sink + static_cast<std::size_t>(wall[0]);
    });
    {
        // The first deal builds the table of suit shapes; it is timed on its own.
        const auto first = Clock::now();
        sink = sink + DealReadyHand(rng).winning.size();
        std::printf("%-40s %12.2f ms\n", "first deal (builds the suit shapes)",
                    std::chrono::duration<double, std::milli>(Clock::now() - first).count());
    }
    Measure("deal a ready hand", 2000, [&](int) { sink = sink + DealReadyHand(rng).winning.size(); });
    const HiddenHand nine = MakeHand({0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8});
    Measure("winning set of the nine-sided wait", 20000, [&](int) { sink = sink + WinningSet(nine.counts).size(); });
    Measure("credential digest, 100,000 rounds", 20, [&](int i) {
        sink = sink + DeriveCredentialDigest("credential" + std::to_string(i), "sixteen byte salt", 100000).size();
    });
    BotBrain brain;
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7}) brain.OnTileCall(k, nine.counts[k] > 0, nine.counts[k]);
    Measure("bot decision, two tiles unknown", 200, [&](int) { sink = sink + brain.Decide(rng).kinds.size(); });

    QTemporaryDir dir;
    std::ostringstream logText;
    Logger log(LogLevel::Error, &logText);
    StoreService store(StoreLocation::SqliteFile(dir.filePath("bench.db").toStdString()), 1000, "bench",
                       log, StoreService::Mode::Inline);
    std::string error;
    if (!store.Open(&error)) {
        std::fprintf(stderr, "account file: %s\n", error.c_str());
        return 1;
    }
    TimeTicks(store, log, 1000);
    NullTransport net;
    ServerConfig config;
    config.openRegistration = true;
    config.botDelayMs = 0;
    ServerCore core(config, store, net, log);
    // Forty tables of one person and two bots, played for an hour of simulated time.
    for (int i = 0; i < 40; ++i) LogIn(core, i, 0);
    Ms now = 0;
    const auto start = Clock::now();
    for (; now < 3600 * 1000; now += 100) {
        core.Tick(now);
        if (now % 5000 == 0)
            for (int i = 0; i < 40; ++i) {
                zindle::protocol::Packet p{};
                p[3] = 16;
                p[15] = 1;
                core.OnPacket(static_cast<ConnId>(i + 1), p, now);
            }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%-40s %8d ticks %12.1f ms total, %ld packets\n", "40 tables, one simulated hour", 36000, ms, net.sent);
    return sink == 12345 ? 1 : 0;
}

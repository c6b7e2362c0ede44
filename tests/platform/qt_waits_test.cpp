#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace zindle::platform::qt {
namespace {

// Generous upper bounds: they catch a wait that hangs, not a slow machine.
constexpr qint64 kFarTooLongMs = 3000;

void Later(int ms, std::function<void()> f) { QTimer::singleShot(ms, QCoreApplication::instance(), std::move(f)); }

void Queue(std::function<void()> f) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

TEST(QtWaits, ProcessEventsForRunsTimersForTheWholeTime) {
    QtWaits waits;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);

    QElapsedTimer took;
    took.start();
    waits.ProcessEventsFor(60);
    EXPECT_GE(took.elapsed(), 60);
    EXPECT_LT(took.elapsed(), kFarTooLongMs);
    EXPECT_GE(ticks, 2);
}

TEST(QtWaits, ProcessEventsForNothingStillRunsWhatIsPending) {
    QtWaits waits;
    for (const int ms : {0, -5}) {
        bool ran = false;
        Queue([&] { ran = true; });
        waits.ProcessEventsFor(ms);
        EXPECT_TRUE(ran) << ms;
    }
}

TEST(QtWaits, WaitUntilReturnsAsSoonAsTheConditionHolds) {
    QtWaits waits;
    bool done = false;
    Later(30, [&] { done = true; });
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(waits.WaitUntil([&] { return done; }, 10000));
    EXPECT_GE(took.elapsed(), 25);
    EXPECT_LT(took.elapsed(), kFarTooLongMs);
}

TEST(QtWaits, WaitUntilGivesUpAtTheTimeout) {
    QtWaits waits;
    int asked = 0;
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(waits.WaitUntil([&] { ++asked; return false; }, 80));
    EXPECT_GE(took.elapsed(), 80);
    EXPECT_LT(took.elapsed(), kFarTooLongMs);
    // It polls; it does not spin on the condition.
    EXPECT_LT(asked, 200);
}

TEST(QtWaits, BlockSleepsWithoutProcessingEvents) {
    QtWaits waits;
    QtClock clock;
    bool ran = false;
    Queue([&] { ran = true; });
    const auto before = clock.NowMs();
    waits.Block(40);
    EXPECT_GE(clock.NowMs() - before, 40);
    EXPECT_FALSE(ran);
    waits.ProcessEventsFor(0);
    EXPECT_TRUE(ran);
}

// Once the application is told to quit, nested event loops return at once; a caller
// waiting in a loop must still get real waits (and working timers), not a spin.
TEST(QtWaits, WaitsKeepTheirTimeWhileTheApplicationQuits) {
    QtWaits waits;
    QCoreApplication::exit(0);
    {
        QEventLoop probe;
        QTimer::singleShot(1000, &probe, &QEventLoop::quit);
        QElapsedTimer took;
        took.start();
        probe.exec();
        ASSERT_LT(took.elapsed(), 500) << "event loops should end at once after exit()";
    }

    QElapsedTimer took;
    took.start();
    waits.ProcessEventsFor(60);
    EXPECT_GE(took.elapsed(), 60);

    took.restart();
    EXPECT_FALSE(waits.WaitUntil([] { return false; }, 60));
    EXPECT_GE(took.elapsed(), 60);

    bool done = false;
    Later(20, [&] { done = true; });
    EXPECT_TRUE(waits.WaitUntil([&] { return done; }, 5000));
    EXPECT_LT(took.elapsed(), kFarTooLongMs);

    // A full run of the main loop clears the quit request for the tests after this one.
    Queue([] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST(QtClock, StartsAtZeroAndFollowsRealTime) {
    QtWaits waits;
    QtClock clock;
    const auto start = clock.NowMs();
    EXPECT_GE(start, 0);
    EXPECT_LT(start, 1000);
    waits.Block(50);
    const auto later = clock.NowMs();
    EXPECT_GE(later - start, 50);
    EXPECT_NEAR(clock.NowSeconds(), static_cast<double>(later) / 1000.0, 1.0);
}

}  // namespace
}  // namespace zindle::platform::qt

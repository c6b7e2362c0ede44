#include "platform/qt/qt_timer_factory.h"
#include "platform/qt/qt_waits.h"

#include <gtest/gtest.h>

#include <memory>

namespace zindle::platform::qt {
namespace {

class QtTimerTest : public ::testing::Test {
protected:
    std::unique_ptr<Timer> Make(int ms) {
        auto timer = factory_.CreateTimer();
        timer->SetInterval(ms);
        return timer;
    }
    QtTimerFactory factory_;
    QtWaits waits_;
};

TEST_F(QtTimerTest, RepeatsUntilStoppedFromItsOwnCallback) {
    auto timer = Make(5);
    int fired = 0;
    timer->onTimeout = [&] {
        if (++fired == 3) timer->Stop();
    };
    timer->Start();
    EXPECT_TRUE(timer->IsActive());
    EXPECT_TRUE(waits_.WaitUntil([&] { return fired >= 3; }, 5000));
    waits_.ProcessEventsFor(60);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->IsActive());
}

// The game's pump stops its timer at the start of a tick and starts it again at the end
// (no tick runs inside another when the tick waits); the timer then keeps ticking, and
// what the callback leaves decides: stopped stays stopped, a new interval counts.
TEST_F(QtTimerTest, StopAndStartInsideItsOwnCallback) {
    struct Case {
        const char* what;
        bool startAgain;
        int newInterval;  // 0: unchanged
        int wantAfterFirst;  // fires while waiting 150 ms after the first
    };
    const Case cases[] = {
        {"restarted: repeats", true, 0, 5},
        {"left stopped: never again", false, 0, 0},
        {"restarted with a new interval: repeats at it", true, 7, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto timer = Make(5);
        int fired = 0;
        int nested = 0;
        bool inside = false;
        timer->onTimeout = [&] {
            if (inside) ++nested;
            inside = true;
            ++fired;
            timer->Stop();
            // A wait inside the tick: a stopped timer does not fire into it.
            waits_.ProcessEventsFor(fired == 1 ? 20 : 0);
            EXPECT_FALSE(timer->IsActive());
            if (k.newInterval != 0) timer->SetInterval(k.newInterval);
            if (k.startAgain) timer->Start();
            inside = false;
        };
        timer->Start();
        EXPECT_TRUE(waits_.WaitUntil([&] { return fired >= 1; }, 5000));
        const int first = fired;
        waits_.ProcessEventsFor(150);
        EXPECT_EQ(nested, 0);
        EXPECT_EQ(timer->IsActive(), k.startAgain);
        if (k.wantAfterFirst == 0) {
            EXPECT_EQ(fired, first);
        } else {
            EXPECT_GE(fired - first, k.wantAfterFirst);
        }
    }
}

// Stopped inside its callback, then destroyed by it: nothing of the timer is touched.
TEST_F(QtTimerTest, CallbackMayStopThenDestroyItsOwnTimer) {
    auto timer = Make(5);
    int fired = 0;
    timer->onTimeout = [&] {
        timer->Stop();
        timer.reset();
        ++fired;
    };
    timer->Start();
    EXPECT_TRUE(waits_.WaitUntil([&] { return timer == nullptr; }, 5000));
    waits_.ProcessEventsFor(30);
    EXPECT_EQ(fired, 1);
}

TEST_F(QtTimerTest, StoppedTimerNeverFires) {
    auto timer = Make(5);
    int fired = 0;
    timer->onTimeout = [&] { ++fired; };
    timer->Start();
    timer->Stop();
    waits_.ProcessEventsFor(60);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(timer->Interval(), 5);
}

TEST_F(QtTimerTest, CallbackMayDestroyItsOwnTimer) {
    auto timer = Make(5);
    int fired = 0;
    timer->onTimeout = [&] {
        timer.reset();
        ++fired;  // the callback goes on after its timer is gone
    };
    timer->Start();
    EXPECT_TRUE(waits_.WaitUntil([&] { return timer == nullptr; }, 5000));
    waits_.ProcessEventsFor(30);
    EXPECT_EQ(fired, 1);
}

TEST_F(QtTimerTest, NewIntervalOfARunningTimerTakesEffectAtOnce) {
    auto timer = Make(60000);
    int fired = 0;
    timer->onTimeout = [&] { ++fired; };
    timer->Start();
    timer->SetInterval(10);
    EXPECT_TRUE(waits_.WaitUntil([&] { return fired >= 2; }, 3000));
    EXPECT_EQ(timer->Interval(), 10);
}

// An interval of zero keeps the timer on but silent (it would otherwise fire on every
// pass of the event loop); a real interval wakes it again.
TEST_F(QtTimerTest, ZeroIntervalSilencesWithoutStopping) {
    auto timer = Make(5);
    int fired = 0;
    timer->onTimeout = [&] { ++fired; };
    timer->Start();
    timer->SetInterval(0);
    waits_.ProcessEventsFor(50);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timer->IsActive());
    timer->SetInterval(5);
    EXPECT_TRUE(waits_.WaitUntil([&] { return fired >= 1; }, 3000));
}

}  // namespace
}  // namespace zindle::platform::qt

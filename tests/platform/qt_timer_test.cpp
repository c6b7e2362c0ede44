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

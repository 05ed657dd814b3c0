#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "socket_service/loop/loop_timer.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform {
namespace {

using namespace std::chrono_literals;

TEST(LoopTimerTest, FiresOnceFromTheLoopNeverInsideStart) {
    int fired = 0;
    LoopTimer timer([&] { ++fired; });
    timer.Start(0ms);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(RunUntil([&] { return fired > 0; }, 5s));
    EXPECT_FALSE(timer.Running());
    RunUntil([] { return false; }, 50ms);
    EXPECT_EQ(fired, 1);
}

TEST(LoopTimerTest, StopAndRestartWinOverAnEarlierTime) {
    int fired = 0;
    LoopTimer timer([&] { ++fired; });
    timer.Start(10ms);
    timer.Stop();
    RunUntil([] { return false; }, 50ms);
    EXPECT_EQ(fired, 0);

    // Moved later after the system timer was armed for the earlier time: still fires only once,
    // and not before the later time.
    timer.Start(0ms);
    timer.Start(1h);
    RunUntil([] { return false; }, 50ms);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timer.Running());
    timer.Start(1ms);
    EXPECT_TRUE(RunUntil([&] { return fired > 0; }, 5s));
    EXPECT_EQ(fired, 1);
}

TEST(LoopTimerTest, TimersFireFromTheLoopNearestDeadlineFirst) {
    std::vector<int> fired;
    const int limits[] = {30, 0, 20, 10};
    std::vector<std::unique_ptr<LoopTimer>> timers;
    for (const int limit : limits) {
        timers.push_back(std::make_unique<LoopTimer>([&fired, limit] { fired.push_back(limit); }));
        timers.back()->Start(std::chrono::milliseconds(limit));
    }
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(RunUntil([&] { return fired.size() == 4; }, 5s));
    EXPECT_EQ(fired, (std::vector<int>{0, 10, 20, 30}));
}

// Both are due in the same pass, so the second one's expiry waits in the queue behind the first
// one's handler, which stops it, or moves it to an hour later.
TEST(LoopTimerTest, TimerStoppedOrMovedWhileItsExpiryIsQueuedDoesNotFire) {
    for (const bool stop : {true, false}) {
        int secondFired = 0;
        LoopTimer second([&] { ++secondFired; });
        LoopTimer first([&] { stop ? second.Stop() : second.Start(1h); });
        first.Start(0ms);
        second.Start(0ms);
        EXPECT_TRUE(RunUntil([&] { return !first.Running(); }, 5s));
        RunUntil([] { return false; }, 50ms);
        EXPECT_EQ(secondFired, 0) << (stop ? "stopped" : "moved");
        EXPECT_EQ(second.Running(), !stop);
    }
}

TEST(LoopTimerTest, HandlerMayStartItsOwnTimerAgainOrDestroyIt) {
    int fired = 0;
    std::unique_ptr<LoopTimer> timer;
    timer = std::make_unique<LoopTimer>([&] {
        if (++fired < 3) {
            timer->Start(1ms);
            EXPECT_TRUE(timer->Running());
        } else {
            timer.reset();
        }
    });
    timer->Start(1ms);
    EXPECT_TRUE(RunUntil([&] { return timer == nullptr; }, 5s));
    RunUntil([] { return false; }, 50ms);
    EXPECT_EQ(fired, 3);  // ASan would report a handler that ran on after its timer went
}

// Nothing else would end the wait before the hour is out; the test's time limit catches that.
TEST(LoopTimerTest, TheLoopsWaitEndsAtTheNearestDeadline) {
    bool fired = false;
    LoopTimer far([] {});
    LoopTimer near([&] { fired = true; });
    far.Start(1h);
    near.Start(20ms);
    EXPECT_TRUE(RunUntil([&] { return fired; }, 1h));
}

}  // namespace
}  // namespace quillpost::platform

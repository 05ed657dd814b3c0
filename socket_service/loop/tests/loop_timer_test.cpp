#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quillpost::platform

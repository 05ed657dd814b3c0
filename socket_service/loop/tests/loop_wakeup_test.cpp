#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "socket_service/loop/loop_wakeup.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform {
namespace {

using namespace std::chrono_literals;

// Without the wakeup the loop would sleep out the hour; the test's time limit catches that.
TEST(LoopWakeupTest, AnotherThreadEndsTheLoopsWait) {
    LoopWakeup wakeup;
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> done = false;
        std::jthread other([&] {
            std::this_thread::sleep_for(20ms);
            done = true;
            wakeup.Wake();
        });
        EXPECT_TRUE(RunUntil([&] { return done.load(); }, 1h));
    }
}

TEST(LoopWakeupTest, WakesPilingUpBeforeTheLoopRunsAreDrained) {
    LoopWakeup wakeup;
    wakeup.Wake();
    wakeup.Wake();
    int passes = 0;
    EXPECT_FALSE(RunUntil([&] { return ++passes > 5; }, 50ms));
    EXPECT_LT(passes, 5);
}

}  // namespace
}  // namespace quillpost::platform

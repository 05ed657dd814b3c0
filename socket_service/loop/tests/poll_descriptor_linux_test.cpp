#include <gtest/gtest.h>
#include <poll.h>

#include "socket_service/loop/loop_timer.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform {
namespace {

using namespace std::chrono_literals;

// A host that waits in a loop of its own, as the windows do, hears of the time being up through
// the descriptor it watches (which may also wake it early), and never has to wait out the minute.
TEST(LoopTimerTest, PollDescriptorBecomesReadableWhenATimeIsUp) {
    bool fired = false;
    LoopTimer timer([&] { fired = true; });
    timer.Start(20ms);
    pollfd ready{PollDescriptor(), POLLIN, 0};
    while (!fired) {
        ASSERT_EQ(poll(&ready, 1, 60'000), 1);
        DispatchPendingMessages();
    }
}

TEST(MessageLoopTest, PollDescriptorIsReadableWhileMessagesWait) {
    const WindowHandle window = CreateHiddenWindow("STATIC", "poll");
    pollfd ready{PollDescriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 0), 0);
    ASSERT_TRUE(PostWindowMessage(window, 0x700, 0, 0));
    EXPECT_EQ(poll(&ready, 1, 0), 1);
    DispatchPendingMessages();
    EXPECT_EQ(poll(&ready, 1, 0), 0);
    DestroyWindow(window);
}

}  // namespace
}  // namespace quillpost::platform

#include <gtest/gtest.h>

#include <vector>

#include "socket_service/loop/loop_timer.h"
#include "socket_service/loop/message_loop.h"
#include "socket_service/loop/tests/host_pump.h"

namespace quillpost::platform {
namespace {

using namespace std::chrono_literals;

// A host that pumps the thread's queue in a loop of its own, as Qt's dispatcher does, delivers
// the loop's timers (the WM_TIMER of the loop's window) and never has to wait out the minute.
TEST(ForeignPumpTest, TimerRunsUnderTheHostsOwnPump) {
    bool fired = false;
    LoopTimer timer([&] { fired = true; });
    timer.Start(20ms);
    while (!fired) {
        ASSERT_TRUE(HostPumpOnce(60s));
    }
}

TEST(ForeignPumpTest, PostedMessageReachesItsProcedureUnderTheHostsOwnPump) {
    const WindowHandle window = CreateHiddenWindow("STATIC", "pumped");
    std::vector<MessageId> handled;
    SetWindowProc(window, [&](WindowHandle, MessageId id, WParam, LParam) -> intptr_t {
        handled.push_back(id);
        return 0;
    });
    ASSERT_TRUE(PostWindowMessage(window, 0x700, 0, 0));
    EXPECT_TRUE(HostPumpOnce(5s));
    EXPECT_EQ(handled, (std::vector<MessageId>{0x700}));
    DestroyWindow(window);
}

}  // namespace
}  // namespace quillpost::platform

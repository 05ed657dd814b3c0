#include <gtest/gtest.h>

#include "socket_service/loop/message_loop.h"
#include "socket_service/loop/tests/host_pump.h"

namespace quillpost::platform {
namespace {

using namespace std::chrono_literals;

// A host like the Qt one: it waits for the loop's work and delivers it the way Qt's loop does
// (HostPumpOnce), and returns from WaitFor when woken.
class FakeHost : public HostEvents {
  public:
    void ProcessPending() override {
        ++Processed;
        EXPECT_FALSE(processing_) << "the host's events are not run from inside themselves";
        processing_ = true;
        if (OnProcess) {
            OnProcess();
        }
        processing_ = false;
    }

    void WaitFor(std::chrono::milliseconds timeout) override {
        ++Waits;
        woken_ = false;
        if (DuringWait) {
            DuringWait();
        }
        const bool delivered = HostPumpOnce(timeout);
        EXPECT_TRUE(woken_ || !delivered) << "a dispatch inside RunUntil wakes the wait";
    }

    void Wake() override { woken_ = true; }

    int Processed = 0;
    int Waits = 0;
    std::function<void()> OnProcess;
    std::function<void()> DuringWait;  // a host event that comes while the host waits

  private:
    bool processing_ = false;
    bool woken_ = false;
};

class HostEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetHostEvents(&host_);
        window_ = CreateHiddenWindow("STATIC", "host test");
        SetWindowProc(window_, [this](WindowHandle, MessageId id, WParam, LParam) -> intptr_t {
            handled_.push_back(id);
            if (OnMessage) {
                OnMessage(id);
            }
            return 0;
        });
    }

    void TearDown() override {
        DestroyWindow(window_);
        SetHostEvents(nullptr);
    }

    FakeHost host_;
    WindowHandle window_ = 0;
    std::vector<MessageId> handled_;
    std::function<void(MessageId)> OnMessage;
};

TEST_F(HostEventsTest, ProcessPendingRunsTheHostAndTheQueue) {
    ASSERT_TRUE(PostWindowMessage(window_, 0x500, 0, 0));
    ProcessPendingMessages();
    EXPECT_EQ(host_.Processed, 1);
    EXPECT_EQ(handled_, (std::vector<MessageId>{0x500}));
}

TEST_F(HostEventsTest, RunUntilWaitsThroughTheHostAndIsWokenByADispatch) {
    host_.DuringWait = [this] { PostWindowMessage(window_, 0x501, 0, 0); };
    EXPECT_TRUE(RunUntil([this] { return !handled_.empty(); }, 5s));
    EXPECT_EQ(host_.Waits, 1);
    EXPECT_EQ(handled_, (std::vector<MessageId>{0x501}));
}

TEST_F(HostEventsTest, RunUntilTimesOutThroughTheHost) {
    EXPECT_FALSE(RunUntil([] { return false; }, 50ms));
    EXPECT_GE(host_.Waits, 1);
}

// The greeting wait pumps messages from inside a handler that the host itself is running.
TEST_F(HostEventsTest, HandlerMayPumpMessagesItself) {
    host_.OnProcess = [this] {
        if (host_.Processed == 1) {
            PostWindowMessage(window_, 0x502, 0, 0);
            ProcessPendingMessages();
        }
    };
    OnMessage = [this](MessageId id) {
        if (id == 0x502) {
            PostWindowMessage(window_, 0x503, 0, 0);
            ProcessPendingMessages();
        }
    };
    ProcessPendingMessages();
    ProcessPendingMessages();
    EXPECT_EQ(handled_, (std::vector<MessageId>{0x502, 0x503}));
}

TEST(MessageLoopTest, MessagesForADestroyedWindowAreDropped) {
    const WindowHandle window = CreateHiddenWindow("STATIC", "gone");
    int calls = 0;
    SetWindowProc(window, [&](WindowHandle, MessageId, WParam, LParam) -> intptr_t {
        ++calls;
        return 0;
    });
    ASSERT_TRUE(PostWindowMessage(window, 0x600, 0, 0));
    ASSERT_TRUE(DestroyWindow(window));
    DispatchPendingMessages();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(PostWindowMessage(window, 0x600, 0, 0));
}

TEST(MessageLoopTest, HiddenWindowKeepsItsClassAndTitle) {
    const WindowHandle window = CreateHiddenWindow("STATIC", "SOCKET_WINDOW");
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(WindowClassName(window), "STATIC");
    EXPECT_EQ(WindowTitle(window), "SOCKET_WINDOW");
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(WindowClassName(window), "");
    EXPECT_EQ(WindowTitle(window), "");
}

TEST(MessageLoopTest, SetWindowProcReturnsTheReplacedProcedure) {
    const WindowHandle window = CreateHiddenWindow("STATIC", "subclassed");
    const WindowProcedure original = SetWindowProc(
        window, [](WindowHandle, MessageId, WParam, LParam) -> intptr_t { return 1; });
    ASSERT_TRUE(original);
    EXPECT_EQ(original(window, 1, 2, 3), 0) << "a new window's procedure does nothing";
    const WindowProcedure replaced = SetWindowProc(window, original);
    EXPECT_EQ(replaced(window, 1, 2, 3), 1);
    DestroyWindow(window);
}

}  // namespace
}  // namespace quillpost::platform

#include "socket_service/loop/event_loop_win_p.h"
#include "socket_service/loop/loop_wakeup.h"

namespace quillpost::platform {

// A message posted to the loop's own window: PostMessage may be called from any thread, and it
// ends the loop's MsgWaitForMultipleObjectsEx, or the host's own wait on the thread's queue.
class LoopWakeup::Signal {
  public:
    Signal() : loop_(detail::EventLoop::Current()) {}

    void Wake() { loop_.Platform().Wake(); }

  private:
    detail::EventLoop& loop_;
};

LoopWakeup::LoopWakeup() : signal_(std::make_unique<Signal>()) {}

LoopWakeup::~LoopWakeup() = default;

void LoopWakeup::Wake() {
    signal_->Wake();
}

}  // namespace quillpost::platform

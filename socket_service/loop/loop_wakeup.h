#pragma once

#include <memory>

namespace quillpost::platform {

// Lets another thread wake the message loop of the thread that made it. Wake may be called from
// any thread, any number of times, until the wakeup is destroyed; the loop then stops waiting,
// under whatever host drives it, so that a RunUntil in progress looks at its condition again.
// Nothing else runs. Made and destroyed on the loop's own thread.
class LoopWakeup {
  public:
    LoopWakeup();
    ~LoopWakeup();

    LoopWakeup(const LoopWakeup&) = delete;
    LoopWakeup& operator=(const LoopWakeup&) = delete;

    void Wake();

  private:
    class Signal;
    std::unique_ptr<Signal> signal_;
};

}  // namespace quillpost::platform

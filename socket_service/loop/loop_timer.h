#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quillpost::platform {

// A one-shot timer on the message loop of the calling thread. Start sets the time; unless Stop or
// another Start comes first, `expired` runs once the time is up, from the loop (never inside Start
// or Stop), under whatever host drives the loop; timers whose time is up run nearest deadline
// first. `expired` may start, stop or destroy its own timer. Cheap to restart often: moving the
// deadline later touches no system timer.
class LoopTimer {
  public:
    explicit LoopTimer(std::function<void()> expired);
    ~LoopTimer();

    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    // (Re)starts the limit from now.
    void Start(std::chrono::milliseconds limit);
    void Stop();
    bool Running() const;

  private:
    class Entry;
    std::unique_ptr<Entry> entry_;
};

}  // namespace quillpost::platform

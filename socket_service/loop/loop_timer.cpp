#include "socket_service/loop/loop_timer.h"

#include "socket_service/loop/event_loop_p.h"

namespace quillpost::platform {

// The timer's place in the loop's deadline list.
class LoopTimer::Entry {
  public:
    explicit Entry(std::function<void()> expired)
        : Loop(detail::EventLoop::Current()), Id(Loop.AddTimer(std::move(expired))) {}
    ~Entry() { Loop.RemoveTimer(Id); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    detail::EventLoop& Loop;
    const detail::EventLoop::TimerId Id;
};

LoopTimer::LoopTimer(std::function<void()> expired)
    : entry_(std::make_unique<Entry>(std::move(expired))) {}

LoopTimer::~LoopTimer() = default;

void LoopTimer::Start(std::chrono::milliseconds limit) {
    entry_->Loop.StartTimer(entry_->Id, detail::EventLoop::Clock::now() + limit);
}

void LoopTimer::Stop() {
    entry_->Loop.StopTimer(entry_->Id);
}

bool LoopTimer::Running() const {
    return entry_->Loop.TimerRunning(entry_->Id);
}

}  // namespace quillpost::platform

#include "socket_service/loop/event_loop_p.h"

#include <algorithm>
#include <utility>

#include "socket_service/loop/at_exit_p.h"

namespace quillpost::platform::detail {
namespace {

constexpr std::chrono::milliseconds kUnboundedWaitSlice{1000};

}  // namespace

EventLoop& EventLoop::Current() {
    thread_local EventLoop loop;
    return loop;
}

EventLoop::TimerId EventLoop::AddTimer(std::function<void()> expired) {
    timers_.emplace(++lastTimer_, Timer{std::move(expired)});
    return lastTimer_;
}

void EventLoop::RemoveTimer(TimerId timer) {
    deadlines_.Remove(timer);
    timers_.erase(timer);
}

// An expiry already taken for the timer no longer counts.
void EventLoop::StartTimer(TimerId timer, Clock::time_point due) {
    timers_.at(timer).Due = false;
    deadlines_.Set(timer, due);
    SetAlarm();
}

void EventLoop::StopTimer(TimerId timer) {
    timers_.at(timer).Due = false;
    deadlines_.Remove(timer);
}

bool EventLoop::TimerRunning(TimerId timer) const {
    return timers_.at(timer).Due || deadlines_.Contains(timer);
}

std::vector<EventLoop::TimerId> EventLoop::TakeDueTimers() {
    if (!deadlines_.Nearest()) {
        return {};  // spares reading the clock
    }
    std::vector<TimerId> due = deadlines_.TakeDue(Clock::now());
    for (const TimerId timer : due) {
        timers_.at(timer).Due = true;
    }
    return due;
}

void EventLoop::Fire(TimerId timer) {
    const auto it = timers_.find(timer);
    if (it == timers_.end() || !it->second.Due) {
        return;  // removed, stopped or started again since its time was up
    }
    it->second.Due = false;
    // A copy: the handler may remove its own timer.
    const std::function<void()> expired = it->second.Expired;
    expired();
}

// The loop's own waits end at the nearest deadline by their time-out; the alarm is for a host
// that waits in a loop of its own. It is only ever moved earlier here: set for a deadline that has
// since moved later, it goes off early and is set again for the nearest.
void EventLoop::SetAlarm() {
    const auto nearest = deadlines_.Nearest();
    if (!nearest || (alarmDue_ && *alarmDue_ <= *nearest)) {
        return;
    }
    alarmDue_ = nearest;
    ArmAlarm(*nearest);
}

// Lets a RunUntil waiting in the host look at its condition again.
void EventLoop::WakeWaitingHost() {
    if (runUntilDepth_ > 0 && host_ != nullptr) {
        host_->Wake();
    }
}

void EventLoop::DispatchPending() {
    RunPass();
    WakeWaitingHost();
}

// A handler may pump messages itself; the host's own events are then not run again from inside
// the host's processing, only the loop's messages.
void EventLoop::ProcessPending() {
    if (host_ != nullptr && !inHostProcessing_) {
        inHostProcessing_ = true;
        AtExit leave([this] { inHostProcessing_ = false; });
        host_->ProcessPending();
    }
    DispatchPending();
}

bool EventLoop::RunUntil(const std::function<bool()>& done,
                         std::optional<std::chrono::milliseconds> timeout) {
    const Clock::time_point deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
    ++runUntilDepth_;
    AtExit leave([this] { --runUntilDepth_; });
    for (;;) {
        ProcessPending();
        if (done()) {
            return true;
        }
        Clock::duration wait = timeout ? deadline - Clock::now() : kUnboundedWaitSlice;
        if (wait <= Clock::duration::zero()) {
            return false;
        }
        // The wait ends at the nearest deadline at the latest.
        if (const auto nearest = deadlines_.Nearest()) {
            wait = std::clamp(*nearest - Clock::now(), Clock::duration::zero(), wait);
        }
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait);
        if (host_ != nullptr) {
            host_->WaitFor(milliseconds);
        } else {
            WaitForEvents(milliseconds);
        }
    }
}

}  // namespace quillpost::platform::detail

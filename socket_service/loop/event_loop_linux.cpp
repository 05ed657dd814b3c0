#include "socket_service/loop/event_loop_p.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

namespace quillpost::platform::detail {
namespace {

constexpr std::chrono::milliseconds kUnboundedWaitSlice{1000};

std::atomic<WindowHandle> nextWindow{1};

int CeilMilliseconds(std::chrono::steady_clock::duration d) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

timespec ToTimespec(std::chrono::steady_clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    // An all-zero value would disarm the timer instead of setting it off at once.
    return ns <= 0 ? timespec{0, 1} : timespec{ns / 1'000'000'000, ns % 1'000'000'000};
}

void Drain(int descriptor) {
    uint64_t count;
    [[maybe_unused]] auto n = read(descriptor, &count, sizeof count);
}

// Runs at scope exit, also when a window procedure throws.
template <typename F>
class AtExit {
  public:
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

  private:
    F f_;
};

}  // namespace

EventLoop& EventLoop::Current() {
    thread_local EventLoop loop;
    return loop;
}

EventLoop::EventLoop() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wakeEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    alarm_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (epoll_ < 0 || wakeEvent_ < 0 || alarm_ < 0) {
        throw std::system_error(errno, std::generic_category(), "event loop");
    }
    for (const int descriptor : {wakeEvent_, alarm_}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = descriptor;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, descriptor, &event);
    }
}

EventLoop::~EventLoop() {
    close(alarm_);
    close(wakeEvent_);
    close(epoll_);
}

void EventLoop::Watch(int descriptor, uint32_t epollEvents, DescriptorWatcher& watcher) {
    epoll_event event{};
    event.events = epollEvents;
    event.data.fd = descriptor;
    auto [it, added] = watchers_.try_emplace(descriptor, &watcher);
    it->second = &watcher;
    // A descriptor closed behind our back has left the epoll set already.
    if (added || (epoll_ctl(epoll_, EPOLL_CTL_MOD, descriptor, &event) != 0 && errno == ENOENT)) {
        epoll_ctl(epoll_, EPOLL_CTL_ADD, descriptor, &event);
    }
}

void EventLoop::Unwatch(int descriptor) {
    if (watchers_.erase(descriptor) > 0) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, descriptor, nullptr);
    }
}

WindowHandle EventLoop::CreateWindow(std::string_view className, std::string_view title) {
    const WindowHandle window = nextWindow++;
    windows_.emplace(window,
                     Window{[](WindowHandle, MessageId, WParam, LParam) -> intptr_t { return 0; },
                            std::string(className), std::string(title)});
    return window;
}

bool EventLoop::DestroyWindow(WindowHandle window) {
    return windows_.erase(window) > 0;
}

bool EventLoop::HasWindow(WindowHandle window) const {
    return windows_.contains(window);
}

WindowProcedure EventLoop::SetWindowProc(WindowHandle window, WindowProcedure procedure) {
    auto it = windows_.find(window);
    if (it == windows_.end()) {
        return {};
    }
    return std::exchange(it->second.Procedure, std::move(procedure));
}

std::string EventLoop::WindowClassName(WindowHandle window) const {
    const auto it = windows_.find(window);
    return it != windows_.end() ? it->second.ClassName : std::string();
}

std::string EventLoop::WindowTitle(WindowHandle window) const {
    const auto it = windows_.find(window);
    return it != windows_.end() ? it->second.Title : std::string();
}

bool EventLoop::Post(WindowHandle window, MessageId message, WParam wParam, LParam lParam,
                     MessageKind kind) {
    if (!windows_.contains(window)) {
        return false;
    }
    queue_.push_back(Message{window, message, wParam, lParam, kind});
    UpdateSignal();
    return true;
}

void EventLoop::DropSocketMessages(WParam socket) {
    std::erase_if(queue_, [socket](const Message& m) {
        return m.Kind == MessageKind::Socket && m.WParamValue == socket;
    });
    UpdateSignal();
}

EventLoop::TimerId EventLoop::AddTimer(std::function<void()> expired) {
    timers_.emplace(++lastTimer_, Timer{std::move(expired)});
    return lastTimer_;
}

void EventLoop::RemoveTimer(TimerId timer) {
    deadlines_.Remove(timer);
    timers_.erase(timer);
}

// An expiry already queued for the timer no longer counts.
void EventLoop::StartTimer(TimerId timer, Clock::time_point due) {
    timers_.at(timer).Posted = false;
    deadlines_.Set(timer, due);
    SetAlarm();
}

void EventLoop::StopTimer(TimerId timer) {
    timers_.at(timer).Posted = false;
    deadlines_.Remove(timer);
}

bool EventLoop::TimerRunning(TimerId timer) const {
    return timers_.at(timer).Posted || deadlines_.Contains(timer);
}

// Every timer whose time is up goes into the queue, nearest deadline first, behind what is queued
// already; none runs here.
void EventLoop::PostDueTimers() {
    if (!deadlines_.Nearest()) {
        return;  // spares reading the clock
    }
    for (const TimerId timer : deadlines_.TakeDue(Clock::now())) {
        timers_.at(timer).Posted = true;
        queue_.push_back(Message{0, 0, timer, 0, MessageKind::Timer});
    }
    UpdateSignal();
}

// The loop's own waits end at the nearest deadline by their time-out; the timerfd is for a host
// that waits in a loop of its own on PollDescriptor(). It is only ever moved earlier here: set for
// a deadline that has since moved later, it goes off early and is set again for the nearest.
void EventLoop::SetAlarm() {
    const auto nearest = deadlines_.Nearest();
    if (!nearest || (alarmDue_ && *alarmDue_ <= *nearest)) {
        return;
    }
    alarmDue_ = nearest;
    itimerspec value{};
    value.it_value = ToTimespec(*nearest - Clock::now());
    timerfd_settime(alarm_, 0, &value, nullptr);
}

void EventLoop::Fire(TimerId timer) {
    const auto it = timers_.find(timer);
    if (it == timers_.end() || !it->second.Posted) {
        return;  // removed, stopped or started again since its expiry was queued
    }
    it->second.Posted = false;
    // A copy: the handler may remove its own timer.
    const std::function<void()> expired = it->second.Expired;
    expired();
}

// The eventfd is readable exactly while messages wait, so a host watching PollDescriptor() is
// woken for posted messages as well as for socket readiness.
void EventLoop::UpdateSignal() {
    if (queue_.empty() == !signalled_) {
        return;
    }
    if (signalled_) {
        Drain(wakeEvent_);
    } else {
        const uint64_t one = 1;
        [[maybe_unused]] auto n = write(wakeEvent_, &one, sizeof one);
    }
    signalled_ = !signalled_;
}

void EventLoop::CollectReadiness(Clock::duration timeout) {
    std::array<epoll_event, 64> events;
    const int count = epoll_wait(epoll_, events.data(), events.size(), CeilMilliseconds(timeout));
    for (int i = 0; i < count; ++i) {
        const int descriptor = events[i].data.fd;
        if (descriptor == alarm_) {
            Drain(alarm_);
            alarmDue_.reset();
            continue;
        }
        // An earlier watcher of this batch may have removed this descriptor.
        auto it = watchers_.find(descriptor);
        if (it != watchers_.end()) {
            it->second->OnReady(descriptor, events[i].events);
        }
    }
    PostDueTimers();
    SetAlarm();
}

// Only the messages queued when the pass starts are dispatched: one posted by a handler waits for
// the next pass, so a handler that always posts cannot hold the loop. Each message leaves the
// queue before its procedure runs, so a nested pass never dispatches it twice.
void EventLoop::DispatchQueued() {
    AtExit signal([this] { UpdateSignal(); });
    for (std::size_t count = queue_.size(); count > 0 && !queue_.empty(); --count) {
        const Message message = queue_.front();
        queue_.pop_front();
        if (message.Kind == MessageKind::Timer) {
            Fire(message.WParamValue);
            continue;
        }
        auto it = windows_.find(message.Window);
        if (it == windows_.end()) {
            continue;  // the window was destroyed after the message was posted
        }
        // A copy: the procedure may replace itself or destroy its window while it runs.
        const WindowProcedure procedure = it->second.Procedure;
        procedure(message.Window, message.Id, message.WParamValue, message.LParamValue);
    }
}

void EventLoop::DispatchPending() {
    CollectReadiness(Clock::duration::zero());
    DispatchQueued();
    if (runUntilDepth_ > 0 && host_ != nullptr) {
        host_->Wake();
    }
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
        if (host_ != nullptr) {
            host_->WaitFor(std::chrono::milliseconds(CeilMilliseconds(wait)));
        } else {
            CollectReadiness(wait);
        }
    }
}

}  // namespace quillpost::platform::detail

#include "socket_service/loop/event_loop_linux_p.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "socket_service/loop/at_exit_p.h"

namespace quillpost::platform::detail {
namespace {

std::atomic<WindowHandle> nextWindow{1};

timespec ToTimespec(std::chrono::steady_clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    // An all-zero value would disarm the timer instead of setting it off at once.
    return ns <= 0 ? timespec{0, 1} : timespec{ns / 1'000'000'000, ns % 1'000'000'000};
}

void Drain(int descriptor) {
    uint64_t count;
    [[maybe_unused]] auto n = read(descriptor, &count, sizeof count);
}

}  // namespace

EventLoop::EventLoop() : backend_(std::make_unique<Backend>(*this)) {}

EventLoop::~EventLoop() = default;

// Registered message ids start above the range a window keeps for its own private messages.
MessageId EventLoop::RegisterNamedMessage(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, MessageId, std::less<>> ids;
    std::lock_guard lock(mutex);
    if (auto it = ids.find(name); it != ids.end()) {
        return it->second;
    }
    const MessageId id = 0xC000 + static_cast<MessageId>(ids.size());
    ids.emplace(std::string(name), id);
    return id;
}

WindowHandle EventLoop::CreateHiddenWindow(std::string_view className, std::string_view title) {
    const WindowHandle window = nextWindow++;
    backend_->windows_.emplace(window, Backend::Window{[](WindowHandle, MessageId, WParam,
                                                          LParam) -> intptr_t { return 0; },
                                                       std::string(className), std::string(title)});
    return window;
}

bool EventLoop::DestroyHiddenWindow(WindowHandle window) {
    return backend_->windows_.erase(window) > 0;
}

bool EventLoop::HasWindow(WindowHandle window) const {
    return backend_->windows_.contains(window);
}

WindowProcedure EventLoop::SetWindowProc(WindowHandle window, WindowProcedure procedure) {
    auto it = backend_->windows_.find(window);
    if (it == backend_->windows_.end()) {
        return {};
    }
    return std::exchange(it->second.Procedure, std::move(procedure));
}

std::string EventLoop::WindowClassName(WindowHandle window) const {
    const auto it = backend_->windows_.find(window);
    return it != backend_->windows_.end() ? it->second.ClassName : std::string();
}

std::string EventLoop::WindowTitle(WindowHandle window) const {
    const auto it = backend_->windows_.find(window);
    return it != backend_->windows_.end() ? it->second.Title : std::string();
}

bool EventLoop::PostWindowMessage(WindowHandle window, MessageId message, WParam wParam,
                                  LParam lParam) {
    return backend_->Post({window, message, wParam, lParam, Backend::MessageKind::Window});
}

bool EventLoop::PostSocketMessage(WindowHandle window, MessageId message, WParam socket,
                                  LParam lParam) {
    return backend_->Post({window, message, socket, lParam, Backend::MessageKind::Socket});
}

void EventLoop::DropSocketMessages(WParam socket) {
    std::erase_if(backend_->queue_, [socket](const Backend::Message& m) {
        return m.Kind == Backend::MessageKind::Socket && m.WParamValue == socket;
    });
    backend_->UpdateSignal();
}

void EventLoop::RunPass() {
    backend_->CollectReadiness(std::chrono::milliseconds::zero());
    backend_->DispatchQueued();
}

void EventLoop::WaitForEvents(std::chrono::milliseconds timeout) {
    backend_->CollectReadiness(timeout);
}

// The timerfd is for a host that waits in a loop of its own on PollDescriptor().
void EventLoop::ArmAlarm(Clock::time_point due) {
    itimerspec value{};
    value.it_value = ToTimespec(due - Clock::now());
    timerfd_settime(backend_->alarm_, 0, &value, nullptr);
}

EventLoop::Backend::Backend(EventLoop& loop) : loop_(loop) {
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

EventLoop::Backend::~Backend() {
    close(alarm_);
    close(wakeEvent_);
    close(epoll_);
}

void EventLoop::Backend::Watch(int descriptor, uint32_t epollEvents, DescriptorWatcher& watcher) {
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

void EventLoop::Backend::Unwatch(int descriptor) {
    if (watchers_.erase(descriptor) > 0) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, descriptor, nullptr);
    }
}

bool EventLoop::Backend::Post(const Message& message) {
    if (!windows_.contains(message.Window)) {
        return false;
    }
    queue_.push_back(message);
    UpdateSignal();
    return true;
}

// Every timer whose time is up goes into the queue, nearest deadline first, behind what is queued
// already; none runs here.
void EventLoop::Backend::PostDueTimers() {
    for (const TimerId timer : loop_.TakeDueTimers()) {
        queue_.push_back(Message{0, 0, timer, 0, MessageKind::Timer});
    }
    UpdateSignal();
}

// The eventfd is readable exactly while messages wait, so a host watching PollDescriptor() is
// woken for posted messages as well as for socket readiness.
void EventLoop::Backend::UpdateSignal() {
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

void EventLoop::Backend::CollectReadiness(std::chrono::milliseconds timeout) {
    std::array<epoll_event, 64> events;
    const int count =
        epoll_wait(epoll_, events.data(), events.size(), static_cast<int>(timeout.count()));
    for (int i = 0; i < count; ++i) {
        const int descriptor = events[i].data.fd;
        if (descriptor == alarm_) {
            Drain(alarm_);
            loop_.alarmDue_.reset();
            continue;
        }
        // An earlier watcher of this batch may have removed this descriptor.
        auto it = watchers_.find(descriptor);
        if (it != watchers_.end()) {
            it->second->OnReady(descriptor, events[i].events);
        }
    }
    PostDueTimers();
    loop_.SetAlarm();
}

// Only the messages queued when the pass starts are dispatched: one posted by a handler waits for
// the next pass, so a handler that always posts cannot hold the loop. Each message leaves the
// queue before its procedure runs, so a nested pass never dispatches it twice.
void EventLoop::Backend::DispatchQueued() {
    AtExit signal([this] { UpdateSignal(); });
    for (std::size_t count = queue_.size(); count > 0 && !queue_.empty(); --count) {
        const Message message = queue_.front();
        queue_.pop_front();
        if (message.Kind == MessageKind::Timer) {
            loop_.Fire(message.WParamValue);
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

}  // namespace quillpost::platform::detail

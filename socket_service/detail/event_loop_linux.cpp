#include "socket_service/detail/event_loop_p.h"

#include <sys/eventfd.h>
#include <unistd.h>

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
    if (epoll_ < 0 || wakeEvent_ < 0) {
        throw std::system_error(errno, std::generic_category(), "event loop");
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wakeEvent_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeEvent_, &event);
}

EventLoop::~EventLoop() {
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

WindowHandle EventLoop::CreateWindow() {
    const WindowHandle window = nextWindow++;
    windows_.emplace(window, [](WindowHandle, MessageId, WParam, LParam) -> intptr_t { return 0; });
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
    return std::exchange(it->second, std::move(procedure));
}

bool EventLoop::Post(WindowHandle window, MessageId message, WParam wParam, LParam lParam,
                     winsock::SOCKET socket) {
    if (!windows_.contains(window)) {
        return false;
    }
    queue_.push_back(Message{window, message, wParam, lParam, socket});
    UpdateSignal();
    return true;
}

void EventLoop::DropSocketMessages(winsock::SOCKET socket) {
    std::erase_if(queue_, [socket](const Message& m) { return m.Socket == socket; });
    UpdateSignal();
}

// The eventfd is readable exactly while messages wait, so a host watching PollDescriptor() is
// woken for posted messages as well as for socket readiness.
void EventLoop::UpdateSignal() {
    if (queue_.empty() == !signalled_) {
        return;
    }
    uint64_t value = 1;
    if (signalled_) {
        [[maybe_unused]] auto n = read(wakeEvent_, &value, sizeof value);
    } else {
        [[maybe_unused]] auto n = write(wakeEvent_, &value, sizeof value);
    }
    signalled_ = !signalled_;
}

void EventLoop::CollectReadiness(int timeoutMs) {
    std::array<epoll_event, 64> events;
    const int count = epoll_wait(epoll_, events.data(), events.size(), timeoutMs);
    for (int i = 0; i < count; ++i) {
        const int descriptor = events[i].data.fd;
        // An earlier watcher of this batch may have removed this descriptor.
        auto it = watchers_.find(descriptor);
        if (it != watchers_.end()) {
            it->second->OnReady(descriptor, events[i].events);
        }
    }
}

// Only the messages queued when the pass starts are dispatched: one posted by a handler waits for
// the next pass, so a handler that always posts cannot hold the loop. Each message leaves the
// queue before its procedure runs, so a nested pass never dispatches it twice.
void EventLoop::DispatchQueued() {
    AtExit signal([this] { UpdateSignal(); });
    for (std::size_t count = queue_.size(); count > 0 && !queue_.empty(); --count) {
        const Message message = queue_.front();
        queue_.pop_front();
        auto it = windows_.find(message.Window);
        if (it == windows_.end()) {
            continue;  // the window was destroyed after the message was posted
        }
        // A copy: the procedure may replace itself or destroy its window while it runs.
        const WindowProcedure procedure = it->second;
        procedure(message.Window, message.Id, message.WParamValue, message.LParamValue);
    }
}

void EventLoop::DispatchPending() {
    CollectReadiness(0);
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
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
    ++runUntilDepth_;
    AtExit leave([this] { --runUntilDepth_; });
    for (;;) {
        ProcessPending();
        if (done()) {
            return true;
        }
        const Clock::duration wait = timeout ? deadline - Clock::now() : kUnboundedWaitSlice;
        if (wait <= Clock::duration::zero()) {
            return false;
        }
        if (host_ != nullptr) {
            host_->WaitFor(std::chrono::milliseconds(CeilMilliseconds(wait)));
        } else {
            CollectReadiness(CeilMilliseconds(wait));
        }
    }
}

}  // namespace quillpost::platform::detail

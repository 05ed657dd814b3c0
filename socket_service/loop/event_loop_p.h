#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "socket_service/loop/deadline_list_p.h"
#include "socket_service/loop/descriptor_watcher.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform::detail {

// The calling thread's loop: its message queue, its windows, its timers and one level-triggered
// epoll set holding an eventfd that is readable while messages wait, a timerfd that goes off at
// the nearest deadline, the sockets and the resolver's descriptors.
class EventLoop {
  public:
    using Clock = DeadlineList::Clock;
    using TimerId = DeadlineList::TimerId;

    enum class MessageKind {
        Window,
        Socket,  // about the socket in wParam: DropSocketMessages removes it
        Timer,   // the expiry of the timer in wParam
    };

    static EventLoop& Current();

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    int PollDescriptor() const { return epoll_; }

    // Adds the descriptor to the epoll set or changes its interest; Unwatch removes it.
    void Watch(int descriptor, uint32_t epollEvents, DescriptorWatcher& watcher);
    void Unwatch(int descriptor);

    WindowHandle CreateWindow(std::string_view className, std::string_view title);
    bool DestroyWindow(WindowHandle window);
    bool HasWindow(WindowHandle window) const;
    WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure);
    std::string WindowClassName(WindowHandle window) const;
    std::string WindowTitle(WindowHandle window) const;

    bool Post(WindowHandle window, MessageId message, WParam wParam, LParam lParam,
              MessageKind kind = MessageKind::Window);
    void DropSocketMessages(WParam socket);

    // A timer's expiry is queued as a message once its deadline has passed, and `expired` runs
    // when that message's turn comes, unless the timer was stopped, started again or removed
    // meanwhile.
    TimerId AddTimer(std::function<void()> expired);
    void RemoveTimer(TimerId timer);
    void StartTimer(TimerId timer, Clock::time_point due);
    void StopTimer(TimerId timer);
    bool TimerRunning(TimerId timer) const;

    void SetHost(HostEvents* host) { host_ = host; }
    void DispatchPending();
    void ProcessPending();
    bool RunUntil(const std::function<bool()>& done,
                  std::optional<std::chrono::milliseconds> timeout);

  private:
    struct Message {
        WindowHandle Window;
        MessageId Id;
        WParam WParamValue;
        LParam LParamValue;
        MessageKind Kind;
    };

    struct Window {
        WindowProcedure Procedure;
        std::string ClassName;
        std::string Title;
    };

    struct Timer {
        std::function<void()> Expired;
        bool Posted = false;  // its expiry waits in the queue
    };

    void CollectReadiness(Clock::duration timeout);
    void PostDueTimers();
    void SetAlarm();
    void Fire(TimerId timer);
    void DispatchQueued();
    void UpdateSignal();

    int epoll_ = -1;
    int wakeEvent_ = -1;
    bool signalled_ = false;
    int alarm_ = -1;
    std::optional<Clock::time_point> alarmDue_;  // what the timerfd is set for
    std::deque<Message> queue_;
    std::unordered_map<int, DescriptorWatcher*> watchers_;
    std::unordered_map<WindowHandle, Window> windows_;
    DeadlineList deadlines_;
    std::unordered_map<TimerId, Timer> timers_;
    TimerId lastTimer_ = 0;
    HostEvents* host_ = nullptr;
    int runUntilDepth_ = 0;
    bool inHostProcessing_ = false;
};

}  // namespace quillpost::platform::detail

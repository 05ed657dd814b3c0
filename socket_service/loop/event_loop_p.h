#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "socket_service/loop/deadline_list_p.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform::detail {

// The calling thread's loop: its message queue, its windows, its timers and its host. The passes,
// the timers and the host's turns are the same on every platform; the platform's queue, windows
// and waits are its Backend (event_loop_linux_p.h, event_loop_win_p.h).
class EventLoop {
  public:
    using Clock = DeadlineList::Clock;
    using TimerId = DeadlineList::TimerId;

    // Also gives the calls only the platform's own code makes (descriptors, native handles).
    class Backend;

    static EventLoop& Current();

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    Backend& Platform() { return *backend_; }

    static MessageId RegisterNamedMessage(std::string_view name);

    WindowHandle CreateHiddenWindow(std::string_view className, std::string_view title);
    bool DestroyHiddenWindow(WindowHandle window);
    bool HasWindow(WindowHandle window) const;
    WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure);
    std::string WindowClassName(WindowHandle window) const;
    std::string WindowTitle(WindowHandle window) const;

    bool PostWindowMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
    bool PostSocketMessage(WindowHandle window, MessageId message, WParam socket, LParam lParam);
    void DropSocketMessages(WParam socket);

    // A timer whose deadline has passed runs in a pass after the messages queued before it, unless
    // it was stopped, started again or removed meanwhile.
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
    struct Timer {
        std::function<void()> Expired;
        bool Due = false;  // taken from the deadline list, not yet run
    };

    // Defined by each platform: a pass dispatches what was queued when it started, then the timers
    // whose time is up; a wait without a host waits for the platform's events; the alarm wakes a
    // host that waits in a loop of its own at the nearest deadline.
    void RunPass();
    void WaitForEvents(std::chrono::milliseconds timeout);
    void ArmAlarm(Clock::time_point due);

    // Takes the timers whose time is up from the deadline list, nearest first; Fire runs one.
    std::vector<TimerId> TakeDueTimers();
    void Fire(TimerId timer);
    void SetAlarm();
    void WakeWaitingHost();

    std::unique_ptr<Backend> backend_;
    std::optional<Clock::time_point> alarmDue_;  // what the platform's alarm is set for
    DeadlineList deadlines_;
    std::unordered_map<TimerId, Timer> timers_;
    TimerId lastTimer_ = 0;
    HostEvents* host_ = nullptr;
    int runUntilDepth_ = 0;
    bool inHostProcessing_ = false;
};

}  // namespace quillpost::platform::detail

#pragma once

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "socket_service/loop/deadline_list_p.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform::detail {

// Window handles are 32-bit values on every Windows, sign-extended to the pointer's width.
HWND ToHwnd(WindowHandle window);
WindowHandle FromHwnd(HWND window);

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The calling thread's loop on the Win32 message queue. The loop owns a message-only window of
// its own for its markers, its wakeups and the one SetTimer that stands for its nearest deadline.
// Hidden windows are message-only windows; replacing a procedure subclasses the window with
// SetWindowLongPtr, so whoever pumps the thread's queue (this loop, or the host's dispatcher)
// reaches the installed procedure.
class EventLoop {
  public:
    using Clock = DeadlineList::Clock;
    using TimerId = DeadlineList::TimerId;

    static EventLoop& Current();

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    WindowHandle CreateHiddenWindow(std::string_view className, std::string_view title);
    bool DestroyHiddenWindow(WindowHandle window);
    bool HasWindow(WindowHandle window) const;
    WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure);
    std::string WindowClassName(WindowHandle window) const;
    std::string WindowTitle(WindowHandle window) const;

    // Messages with this id to this window are socket notifications: wParam holds the socket.
    void NoteSocketMessage(WindowHandle window, MessageId message);
    bool PostSocketMessage(WindowHandle window, MessageId message, WParam socket, LParam lParam);
    // The socket's notifications already queued are dropped when their turn comes; later ones,
    // for a new socket with the same handle, are not.
    void DropSocketMessages(WParam socket);

    // As on Linux: a timer whose deadline has passed runs at the end of a pass, unless it was
    // stopped, started again or removed meanwhile.
    TimerId AddTimer(std::function<void()> expired);
    void RemoveTimer(TimerId timer);
    void StartTimer(TimerId timer, Clock::time_point due);
    void StopTimer(TimerId timer);
    bool TimerRunning(TimerId timer) const;

    // Any thread: ends the loop's wait.
    void Wake();

    void SetHost(HostEvents* host) { host_ = host; }
    void DispatchPending();
    void ProcessPending();
    bool RunUntil(const std::function<bool()>& done,
                  std::optional<std::chrono::milliseconds> timeout);

  private:
    struct Window {
        std::string ClassName;
        WNDPROC Original = nullptr;  // the class's procedure while subclassed
        WindowProcedure Procedure;
    };

    struct Timer {
        std::function<void()> Expired;
        bool Due = false;  // taken from the deadline list, not yet run
    };

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnLoopMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool Dropped(HWND window, UINT message, WPARAM wParam) const;
    void RunDueTimers();
    void SetAlarm();
    void Fire(TimerId timer);

    HWND own_ = nullptr;
    std::unordered_map<HWND, Window> windows_;
    std::set<std::pair<HWND, MessageId>> socketMessages_;
    std::unordered_map<WParam, int> dropping_;  // socket -> its drop markers still queued
    uint64_t lastPass_ = 0;
    uint64_t passesEnded_ = 0;  // the newest pass marker dispatched
    std::atomic<bool> wakePosted_ = false;
    std::optional<Clock::time_point> alarmDue_;  // what the SetTimer is set for
    DeadlineList deadlines_;
    std::unordered_map<TimerId, Timer> timers_;
    TimerId lastTimer_ = 0;
    HostEvents* host_ = nullptr;
    int runUntilDepth_ = 0;
    bool inHostProcessing_ = false;
};

}  // namespace quillpost::platform::detail

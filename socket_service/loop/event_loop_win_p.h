#pragma once

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "socket_service/loop/event_loop_p.h"

namespace quillpost::platform::detail {

// Window handles are 32-bit values on every Windows, sign-extended to the pointer's width.
HWND ToHwnd(WindowHandle window);
WindowHandle FromHwnd(HWND window);

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The loop on the thread's Win32 message queue. The loop owns a message-only window of its own for
// its markers, its wakeups and the one SetTimer that stands for its nearest deadline. Hidden
// windows are message-only windows; replacing a procedure subclasses the window with
// SetWindowLongPtr, so whoever pumps the thread's queue (this loop, or the host's dispatcher)
// reaches the installed procedure.
class EventLoop::Backend {
  public:
    explicit Backend(EventLoop& loop);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Messages with this id to this window are socket notifications: wParam holds the socket.
    void NoteSocketMessage(WindowHandle window, MessageId message);

    // Any thread: ends the loop's wait.
    void Wake();

  private:
    friend class EventLoop;

    struct Window {
        std::string ClassName;
        WNDPROC Original = nullptr;  // the class's procedure while subclassed
        WindowProcedure Procedure;
    };

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnLoopMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool Dropped(HWND window, UINT message, WPARAM wParam) const;
    void RunDueTimers();

    EventLoop& loop_;
    HWND own_ = nullptr;
    std::unordered_map<HWND, Window> windows_;
    std::set<std::pair<HWND, MessageId>> socketMessages_;
    std::unordered_map<WParam, int> dropping_;  // socket -> its drop markers still queued
    uint64_t lastPass_ = 0;
    uint64_t passesEnded_ = 0;  // the newest pass marker dispatched
    std::atomic<bool> wakePosted_ = false;
};

}  // namespace quillpost::platform::detail

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The small window-system layer the socket service runs on: one message queue per thread, message
// ids registered by name, hidden windows with a replaceable window procedure, and posting. Every
// call acts on the calling thread's queue; a window belongs to the thread that created it. On
// Windows these are the thread's Win32 queue and message-only windows; on Linux an emulation.
namespace quillpost::platform {

using WindowHandle = uint32_t;  // 0 means no window
using MessageId = uint32_t;     // 0 means no message
using WParam = uintptr_t;
using LParam = intptr_t;
using WindowProcedure = std::function<intptr_t(WindowHandle, MessageId, WParam, LParam)>;

// The same name gives the same id for the life of the process; ids of different names differ.
MessageId RegisterNamedMessage(std::string_view name);

// A hidden window of the given class and title whose procedure does nothing and returns 0 (on
// Windows the default window procedure's answer); 0 when it cannot be made.
WindowHandle CreateHiddenWindow(std::string_view className, std::string_view title);

// Whether the window exists on the calling thread.
bool IsWindow(WindowHandle window);

// The class and the title the window was made with; empty texts for a window that does not exist.
std::string WindowClassName(WindowHandle window);
std::string WindowTitle(WindowHandle window);

// Installs a new procedure and returns the one it replaces (subclassing; on Windows the first
// replacement installs the loop's procedure with SetWindowLongPtr).
WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure);

// Destroys the window; messages still queued for it are dropped when their turn comes.
bool DestroyWindow(WindowHandle window);

// Queues a message for the window's procedure; it runs later, from the loop, never inside this
// call.
bool PostWindowMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam);

// Like PostWindowMessage, for a message about the socket that wParam holds: closing that socket
// drops the message (DropSocketMessages), so it never reaches a later socket that gets the same
// number.
bool PostSocketMessage(WindowHandle window, MessageId message, WParam socket, LParam lParam);

// Drops the messages PostSocketMessage queued about the socket; the socket layer calls it as the
// socket closes.
void DropSocketMessages(WParam socket);

// The host's own event loop (the windows of a Qt application), when the thread has one.
class HostEvents {
  public:
    virtual ~HostEvents() = default;
    // Runs the host's events that are waiting, then returns.
    virtual void ProcessPending() = 0;
    // Runs the host's events as they come for at most the given time; returns early when woken.
    virtual void WaitFor(std::chrono::milliseconds timeout) = 0;
    // Makes a WaitFor in progress return.
    virtual void Wake() = 0;
};

// Lets ProcessPendingMessages and RunUntil also run the host's events. nullptr removes the host.
void SetHostEvents(HostEvents* host);

// Linux: a descriptor that becomes readable whenever the loop has work (a posted message, a socket
// or look-up event, a timer whose time is up). A host watches it and then calls
// DispatchPendingMessages. Windows has none: a host that pumps the thread's queue delivers the
// loop's messages, and its timers through a WM_TIMER of the loop's own window.
int PollDescriptor();

// Turns ready socket and look-up events into queued messages and dispatches every queued message,
// without waiting and without running the host's events (on Windows the thread has one queue, so
// the host's window messages waiting in it are dispatched too).
void DispatchPendingMessages();

// Processes every pending message of the thread, the host's events included ("DoEvents").
void ProcessPendingMessages();

// Handles messages (and the host's events) as they arrive until done() is true after a message, or
// until the timeout has passed; without a timeout it runs until done(). Returns done().
bool RunUntil(const std::function<bool()>& done,
              std::optional<std::chrono::milliseconds> timeout = std::nullopt);

}  // namespace quillpost::platform

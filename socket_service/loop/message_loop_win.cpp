#include "socket_service/loop/event_loop_win_p.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform {

using detail::EventLoop;

MessageId RegisterNamedMessage(std::string_view name) {
    return RegisterWindowMessageW(detail::Widen(name).c_str());
}

WindowHandle CreateHiddenWindow(std::string_view className, std::string_view title) {
    return EventLoop::Current().CreateHiddenWindow(className, title);
}

bool IsWindow(WindowHandle window) {
    return EventLoop::Current().HasWindow(window);
}

std::string WindowClassName(WindowHandle window) {
    return EventLoop::Current().WindowClassName(window);
}

std::string WindowTitle(WindowHandle window) {
    return EventLoop::Current().WindowTitle(window);
}

WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure) {
    return EventLoop::Current().SetWindowProc(window, std::move(procedure));
}

bool DestroyWindow(WindowHandle window) {
    return EventLoop::Current().DestroyHiddenWindow(window);
}

bool PostWindowMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    return EventLoop::Current().HasWindow(window) &&
           PostMessageW(detail::ToHwnd(window), message, wParam, lParam) != 0;
}

bool PostSocketMessage(WindowHandle window, MessageId message, WParam socket, LParam lParam) {
    return EventLoop::Current().HasWindow(window) &&
           EventLoop::Current().PostSocketMessage(window, message, socket, lParam);
}

void DropSocketMessages(WParam socket) {
    EventLoop::Current().DropSocketMessages(socket);
}

void SetHostEvents(HostEvents* host) {
    EventLoop::Current().SetHost(host);
}

void DispatchPendingMessages() {
    EventLoop::Current().DispatchPending();
}

void ProcessPendingMessages() {
    EventLoop::Current().ProcessPending();
}

bool RunUntil(const std::function<bool()>& done, std::optional<std::chrono::milliseconds> timeout) {
    return EventLoop::Current().RunUntil(done, timeout);
}

}  // namespace quillpost::platform

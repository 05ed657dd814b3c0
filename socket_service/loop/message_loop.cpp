#include "socket_service/loop/message_loop.h"

#include "socket_service/loop/event_loop_p.h"

namespace quillpost::platform {

using detail::EventLoop;

MessageId RegisterNamedMessage(std::string_view name) {
    return EventLoop::RegisterNamedMessage(name);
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
    return EventLoop::Current().PostWindowMessage(window, message, wParam, lParam);
}

bool PostSocketMessage(WindowHandle window, MessageId message, WParam socket, LParam lParam) {
    return EventLoop::Current().PostSocketMessage(window, message, socket, lParam);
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

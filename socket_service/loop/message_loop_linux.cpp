#include <map>
#include <mutex>
#include <string>

#include "socket_service/loop/event_loop_p.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform {

using detail::EventLoop;

// Registered message ids start above the range a window keeps for its own private messages.
MessageId RegisterNamedMessage(std::string_view name) {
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

WindowHandle CreateHiddenWindow(std::string_view className, std::string_view title) {
    return EventLoop::Current().CreateWindow(className, title);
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
    return EventLoop::Current().DestroyWindow(window);
}

bool PostWindowMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    return EventLoop::Current().Post(window, message, wParam, lParam);
}

bool PostSocketMessage(WindowHandle window, MessageId message, WParam socket, LParam lParam) {
    return EventLoop::Current().Post(window, message, socket, lParam,
                                     EventLoop::MessageKind::Socket);
}

void DropSocketMessages(WParam socket) {
    EventLoop::Current().DropSocketMessages(socket);
}

void SetHostEvents(HostEvents* host) {
    EventLoop::Current().SetHost(host);
}

int PollDescriptor() {
    return EventLoop::Current().PollDescriptor();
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

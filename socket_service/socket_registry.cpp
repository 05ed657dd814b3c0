#include "common/error_record.h"
#include "socket_service/module_state_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost::ws2_32_dll {
namespace {

using detail::Module;

constexpr int32_t kSocketEvents = winsock::kFdRead | winsock::kFdWrite | winsock::kFdAccept |
                                  winsock::kFdConnect | winsock::kFdClose;

void DeliverSocketEvent(platform::WParam socket, platform::LParam reply) {
    const auto& sockets = Module().Sockets;
    const auto it = sockets.find(static_cast<winsock::SOCKET>(socket));
    if (it == sockets.end()) {
        return;  // unregistered while its notification was queued
    }
    if (const auto owner = ObjectFromPointer(it->second)) {
        const auto value = static_cast<int32_t>(reply);
        owner->PostSocketEvent(LoWord(value), HiWord(value));
    }
}

}  // namespace

bool RegisterSocket(winsock::SOCKET socket, SinkHandle owner) {
    auto& module = Module();
    if (module.Window == 0 && CreateWinsockWindow() == 0) {
        LastErrorRecord() = {winsock::kWSAEINTR, "The operation was canceled.",
                             "ws2_32_dll.RegisterSocket"};
        return false;
    }
    if (!module.Sockets.try_emplace(socket, std::move(owner)).second) {
        return false;
    }
    if (winsock::WSAAsyncSelect(socket, module.Window, module.WinsockMessage, kSocketEvents) != 0) {
        // Nothing stays behind: the caller closes the socket without unregistering it.
        const int32_t error = winsock::WSAGetLastError();
        module.Sockets.erase(socket);
        if (module.Sockets.empty()) {
            DestroyWinsockWindow();
        }
        LastErrorRecord() = {error, "", "ws2_32_dll.RegisterSocket"};
        return false;
    }
    return true;
}

bool UnregisterSocket(winsock::SOCKET socket) {
    auto& module = Module();
    if (module.Sockets.empty() || socket == winsock::kInvalidSocket) {
        return false;
    }
    winsock::WSAAsyncSelect(socket, module.Window, 0, 0);
    if (module.Sockets.erase(socket) == 0) {
        return false;
    }
    return module.Sockets.empty() ? DestroyWinsockWindow() : true;
}

// Nothing is read from the tables after the call into the control: its handlers may close
// sockets and so change them.
intptr_t WindowProc(platform::WindowHandle window, platform::MessageId message,
                    platform::WParam wParam, platform::LParam lParam) {
    const auto& module = Module();
    if (message != 0 && (message == module.WinsockMessage || message == module.ResolveMessage)) {
        try {
            if (message == module.WinsockMessage) {
                DeliverSocketEvent(wParam, lParam);
            } else {
                detail::CompleteLookup(wParam, lParam);
            }
        } catch (...) {
            // An error raised by the control ends its notification and is not reported further.
        }
        return 0;
    }
    // A copy: the previous procedure may destroy the window, which puts it back and drops it.
    const platform::WindowProcedure previous = module.PrevWindowProc;
    return previous ? previous(window, message, wParam, lParam) : 0;
}

}  // namespace quillpost::ws2_32_dll

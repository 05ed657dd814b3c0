#include <utility>

#include "common/error_record.h"
#include "socket_service/executable_name_p.h"
#include "socket_service/module_state_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost::ws2_32_dll {
namespace {

constexpr uint16_t kWinsockVersion = 0x0101;

std::string StartupFailureText(int result) {
    switch (result) {
        case winsock::kWSAEINVAL:
            return "The Windows Sockets version specified by the application is not supported by "
                   "this DLL.";
        case winsock::kWSASYSNOTREADY:
            return "The underlying network subsystem is not ready for network communication.";
        case winsock::kWSAVERNOTSUPPORTED:
            return "The version of Windows Sockets API support requested is not provided by "
                   "this particular Windows Sockets implementation.";
        default:
            return "";
    }
}

}  // namespace

namespace detail {

ModuleState& Module() {
    static ModuleState state;
    return state;
}

}  // namespace detail

using detail::Module;

int32_t InitWinsockService() {
    auto& module = Module();
    if (module.ServiceStarted) {
        return module.MaxDatagramSize;
    }
    winsock::WSAData data;
    const int result = winsock::WSAStartup(kWinsockVersion, data);
    if (result != 0) {
        Raise(winsock::WSAGetLastError(), StartupFailureText(result),
              "ws2_32_dll.InitWinsockService");
    }
    module.ServiceStarted = true;
    module.MaxDatagramSize = data.MaxUdpDg;
    const std::string name = detail::ExecutableName();
    module.ResolveMessage = platform::RegisterNamedMessage(name + ".ResolveMessage");
    module.WinsockMessage = platform::RegisterNamedMessage(name + ".WinsockMessage");
    return module.MaxDatagramSize;
}

void CleanupWinsockService() {
    auto& module = Module();
    if (module.Sockets.empty() && module.ServiceStarted) {
        winsock::WSACleanup();
        module.ServiceStarted = false;
    }
}

platform::WindowHandle CreateWinsockWindow() {
    auto& module = Module();
    module.Window = platform::CreateHiddenWindow("STATIC", "SOCKET_WINDOW");
    if (module.Window != 0) {
        module.PrevWindowProc = platform::SetWindowProc(module.Window, &WindowProc);
    }
    return module.Window;
}

// The look-ups still pending can no longer be delivered once the window is gone; their entries
// go with it.
bool DestroyWinsockWindow() {
    auto& module = Module();
    platform::SetWindowProc(module.Window, std::exchange(module.PrevWindowProc, {}));
    const bool destroyed = platform::DestroyWindow(module.Window);
    module.Window = 0;
    module.Lookups.clear();
    return destroyed;
}

platform::WindowHandle WindowHandle() {
    return Module().Window;
}

platform::MessageId WinsockMessage() {
    return Module().WinsockMessage;
}

platform::MessageId ResolveMessage() {
    return Module().ResolveMessage;
}

}  // namespace quillpost::ws2_32_dll

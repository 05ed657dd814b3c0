#include <windows.h>

#include "socket_service/loop/tests/host_pump.h"

namespace quillpost::platform {

bool HostPumpOnce(std::chrono::milliseconds timeout) {
    if (MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(timeout.count()), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0) {
        return false;
    }
    MSG message;
    bool delivered = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        delivered = true;
    }
    return delivered;
}

}  // namespace quillpost::platform

#include <poll.h>

#include "socket_service/loop/message_loop.h"
#include "socket_service/loop/tests/host_pump.h"

namespace quillpost::platform {

bool HostPumpOnce(std::chrono::milliseconds timeout) {
    pollfd ready{PollDescriptor(), POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) {
        return false;
    }
    DispatchPendingMessages();
    return true;
}

}  // namespace quillpost::platform

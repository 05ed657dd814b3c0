#pragma once

#include <chrono>

namespace quillpost::platform {

// What a host's own event loop (Qt's) does once: waits up to the time-out for the message loop's
// work and delivers it. On Linux it polls PollDescriptor() and calls DispatchPendingMessages; on
// Windows it pumps the thread's queue itself. True when there was work.
bool HostPumpOnce(std::chrono::milliseconds timeout);

}  // namespace quillpost::platform

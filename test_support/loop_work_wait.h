#pragma once

#include <chrono>

namespace quillpost::testing {

// What a host's own event loop does while it waits: returns once the calling thread's message
// loop has work, or after the time-out, and delivers nothing (the loop dispatches its work
// afterwards). On Linux it polls the loop's descriptor; on Windows it waits for the thread's queue.
void WaitForLoopWork(std::chrono::milliseconds timeout);

}  // namespace quillpost::testing

#pragma once

#include <chrono>

namespace quillpost::testing {

// The processor time the calling thread has used so far, user and system: a loop that waits
// idle adds almost none, one that spins adds as much as it waits.
std::chrono::microseconds ThreadCpuTime();

}  // namespace quillpost::testing

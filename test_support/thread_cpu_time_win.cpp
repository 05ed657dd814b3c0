#include <windows.h>

#include "test_support/thread_cpu_time.h"

namespace quillpost::testing {

std::chrono::microseconds ThreadCpuTime() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto hundredNanoseconds = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return std::chrono::microseconds((hundredNanoseconds(kernel) + hundredNanoseconds(user)) / 10);
}

}  // namespace quillpost::testing

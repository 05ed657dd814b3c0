#include <poll.h>

#include "socket_service/loop/message_loop.h"
#include "test_support/loop_work_wait.h"

namespace quillpost::testing {

void WaitForLoopWork(std::chrono::milliseconds timeout) {
    pollfd loop{platform::PollDescriptor(), POLLIN, 0};
    poll(&loop, 1, static_cast<int>(timeout.count()));
}

}  // namespace quillpost::testing

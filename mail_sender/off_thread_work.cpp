#include "mail_sender/off_thread_work.h"

#include <chrono>
#include <future>
#include <system_error>

#include "socket_service/message_loop.h"

namespace quillpost {
namespace {

// The worker cannot wake the loop, so the loop looks this often whether the work is done; short
// enough to go unnoticed, long enough to cost nothing.
constexpr std::chrono::milliseconds kLookEvery{2};

}  // namespace

Bytes RunOffThread(const std::function<Bytes()>& work) {
    std::future<Bytes> result;
    try {
        result = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return work();
    }
    const auto done = [&result] {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    // At least one pass, so that what is waiting is handled however quick the work.
    do {
        platform::RunUntil(done, kLookEvery);
    } while (!done());
    return result.get();
}

}  // namespace quillpost

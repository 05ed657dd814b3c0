#include "mail_sender/off_thread_work.h"

#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <thread>

#include "socket_service/loop/loop_wakeup.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost {

Bytes RunOffThread(const std::function<Bytes()>& work) {
    std::optional<platform::LoopWakeup> wakeup;
    std::promise<Bytes> promise;
    std::future<Bytes> result = promise.get_future();
    // The loop is woken only once the result is there, so its look at the result cannot come
    // between the two and miss it.
    auto produce = [&] {
        try {
            promise.set_value(work());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        wakeup->Wake();
    };
    std::jthread worker;
    try {
        wakeup.emplace();
        worker = std::jthread(produce);
    } catch (const std::system_error&) {
        return work();
    }
    const auto done = [&result] {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    // Handles what is waiting at least once, however quick the work.
    platform::RunUntil(done);
    return result.get();
}

}  // namespace quillpost

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "socket_service/loop/event_loop_linux_p.h"
#include "socket_service/loop/loop_wakeup.h"

namespace quillpost::platform {

// An eventfd in the loop's epoll set: writing it from any thread makes the loop's poll, or the
// host watching the loop's descriptor, return; the poll step only drains it.
class LoopWakeup::Signal final : public DescriptorWatcher {
  public:
    Signal()
        : loop_(detail::EventLoop::Current()), descriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (descriptor_ < 0) {
            throw std::system_error(errno, std::generic_category(), "loop wakeup");
        }
        loop_.Platform().Watch(descriptor_, EPOLLIN, *this);
    }

    ~Signal() override {
        loop_.Platform().Unwatch(descriptor_);
        close(descriptor_);
    }

    void Wake() {
        const uint64_t one = 1;
        [[maybe_unused]] auto n = write(descriptor_, &one, sizeof one);
    }

    void OnReady(int, uint32_t) override {
        uint64_t count;
        [[maybe_unused]] auto n = read(descriptor_, &count, sizeof count);
    }

  private:
    detail::EventLoop& loop_;
    int descriptor_;
};

LoopWakeup::LoopWakeup() : signal_(std::make_unique<Signal>()) {}

LoopWakeup::~LoopWakeup() = default;

void LoopWakeup::Wake() {
    signal_->Wake();
}

}  // namespace quillpost::platform

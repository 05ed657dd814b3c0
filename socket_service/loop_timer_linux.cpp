#include <sys/timerfd.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "socket_service/detail/event_loop_p.h"
#include "socket_service/loop_timer.h"
#include "socket_service/message_loop.h"

namespace quillpost::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;

timespec ToTimespec(SteadyClock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    // An all-zero value would disarm the timer instead of firing at once.
    return ns <= 0 ? timespec{0, 1} : timespec{ns / 1'000'000'000, ns % 1'000'000'000};
}

}  // namespace

// A timerfd in the loop's epoll set wakes whatever waits on the loop; its readiness is turned
// into a message for a hidden window, so that Expired runs from the dispatch like every other
// handler and never inside the poll step.
class LoopTimer::Alarm final : public detail::DescriptorWatcher {
  public:
    explicit Alarm(std::function<void()> expired)
        : expired_(std::move(expired)),
          descriptor_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
          window_(CreateHiddenWindow("STATIC", "LOOP_TIMER")),
          message_(RegisterWindowMessage("Quillpost.LoopTimer")) {
        if (descriptor_ < 0 || window_ == 0) {
            throw std::system_error(errno, std::generic_category(), "loop timer");
        }
        SetWindowProc(window_, [this](WindowHandle, MessageId id, WParam, LParam) -> intptr_t {
            if (id == message_) {
                OnDue();
            }
            return 0;
        });
        detail::EventLoop::Current().Watch(descriptor_, EPOLLIN, *this);
    }

    ~Alarm() override {
        detail::EventLoop::Current().Unwatch(descriptor_);
        close(descriptor_);
        DestroyWindow(window_);
    }

    void Start(std::chrono::milliseconds limit) {
        deadline_ = SteadyClock::now() + limit;
        if (!armedFor_ || *armedFor_ > *deadline_) {
            Arm(*deadline_);
        }
    }

    void Stop() {
        deadline_.reset();
        Arm(std::nullopt);
    }

    bool Running() const { return deadline_.has_value(); }

    void OnReady(int, uint32_t) override {
        uint64_t expirations;
        [[maybe_unused]] auto n = read(descriptor_, &expirations, sizeof expirations);
        armedFor_.reset();
        PostMessage(window_, message_, 0, 0);
    }

  private:
    void Arm(std::optional<TimePoint> due) {
        armedFor_ = due;
        itimerspec value{};
        if (due) {
            value.it_value = ToTimespec(*due - SteadyClock::now());
        }
        timerfd_settime(descriptor_, 0, &value, nullptr);
    }

    // The system timer may have been set for an earlier deadline than the one that now holds.
    void OnDue() {
        if (!deadline_ || armedFor_) {
            return;  // stopped, or restarted after this message was posted
        }
        if (SteadyClock::now() < *deadline_) {
            Arm(*deadline_);
            return;
        }
        deadline_.reset();
        expired_();
    }

    std::function<void()> expired_;
    int descriptor_;
    WindowHandle window_;
    MessageId message_;
    std::optional<TimePoint> deadline_;
    std::optional<TimePoint> armedFor_;
};

LoopTimer::LoopTimer(std::function<void()> expired)
    : alarm_(std::make_unique<Alarm>(std::move(expired))) {}

LoopTimer::~LoopTimer() = default;

void LoopTimer::Start(std::chrono::milliseconds limit) {
    alarm_->Start(limit);
}

void LoopTimer::Stop() {
    alarm_->Stop();
}

bool LoopTimer::Running() const {
    return alarm_->Running();
}

}  // namespace quillpost::platform

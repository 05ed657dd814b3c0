#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillpost::platform::detail {

// The loop's running timers ordered by deadline: the nearest one bounds the loop's wait, and the
// ones whose time is up leave the list together, nearest first. Timers with the same deadline
// leave in the order of their ids.
class DeadlineList {
  public:
    using Clock = std::chrono::steady_clock;
    using TimerId = uintptr_t;

    // Enters the timer, or moves its deadline.
    void Set(TimerId timer, Clock::time_point due);
    void Remove(TimerId timer);
    bool Contains(TimerId timer) const;

    std::optional<Clock::time_point> Nearest() const;

    // Removes and returns the timers whose deadline is `now` or earlier.
    std::vector<TimerId> TakeDue(Clock::time_point now);

  private:
    std::set<std::pair<Clock::time_point, TimerId>> byDeadline_;
    std::unordered_map<TimerId, Clock::time_point> deadlineOf_;
};

}  // namespace quillpost::platform::detail

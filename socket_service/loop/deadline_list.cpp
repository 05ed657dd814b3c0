#include "socket_service/loop/deadline_list_p.h"

namespace quillpost::platform::detail {

void DeadlineList::Set(TimerId timer, Clock::time_point due) {
    const auto [it, added] = deadlineOf_.try_emplace(timer, due);
    if (!added) {
        byDeadline_.erase({it->second, timer});
        it->second = due;
    }
    byDeadline_.emplace(due, timer);
}

void DeadlineList::Remove(TimerId timer) {
    const auto it = deadlineOf_.find(timer);
    if (it != deadlineOf_.end()) {
        byDeadline_.erase({it->second, timer});
        deadlineOf_.erase(it);
    }
}

bool DeadlineList::Contains(TimerId timer) const {
    return deadlineOf_.contains(timer);
}

std::optional<DeadlineList::Clock::time_point> DeadlineList::Nearest() const {
    return byDeadline_.empty() ? std::nullopt : std::optional(byDeadline_.begin()->first);
}

std::vector<DeadlineList::TimerId> DeadlineList::TakeDue(Clock::time_point now) {
    std::vector<TimerId> due;
    while (!byDeadline_.empty() && byDeadline_.begin()->first <= now) {
        due.push_back(byDeadline_.begin()->second);
        deadlineOf_.erase(due.back());
        byDeadline_.erase(byDeadline_.begin());
    }
    return due;
}

}  // namespace quillpost::platform::detail

#pragma once

#include <utility>

namespace quillpost {

// Calls the event's handler when one is set. The call goes through a copy, so that a handler may
// replace or clear its own callback while it runs.
template <typename Handler, typename... Args>
void RaiseEvent(const Handler& handler, Args&&... args) {
    if (handler) {
        Handler running = handler;
        running(std::forward<Args>(args)...);
    }
}

}  // namespace quillpost

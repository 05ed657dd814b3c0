/*
 * Turns control events into text lines in the order they come, so that a test can compare a whole
 * run with a list of strings, and runs the message loop for a bounded time.
 */
#include "socket_control/tests/event_log.h"

#include <algorithm>

#include "socket_service/message_loop.h"

namespace quillpost::testing {

// The handlers capture this, so the log must outlive any event the control can still raise.
EventLog::EventLog(Winsock& control) {
    auto& events = control.Events;
    events.OnClose = [this] { Add("OnClose"); };
    events.Connect = [this] { Add("Connect"); };
    events.ConnectionRequest = [this](int32_t) { Add("ConnectionRequest"); };
    events.DataArrival = [this](int32_t total) { Add("DataArrival " + std::to_string(total)); };
    events.Error = [this](int16_t number, std::string&, int32_t, const std::string& source,
                          const std::string&, int32_t, bool&) {
        Add("Error " + std::to_string(number) + " source='" + source + "'");
    };
    events.SendComplete = [this] { Add("SendComplete"); };
    events.SendProgress = [this](int32_t sent, int32_t remaining) {
        Add("SendProgress " + std::to_string(sent) + " " + std::to_string(remaining));
    };
}

bool EventLog::Contains(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

// A prefix matches whatever values follow: "SendProgress" counts "SendProgress 4 0" as well.
size_t EventLog::Count(const std::string& prefix) const {
    return std::count_if(lines_.begin(), lines_.end(),
                         [&](const std::string& line) { return line.starts_with(prefix); });
}

bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Testing done() first lets a condition that already holds succeed without running the loop.
    return done() || platform::RunUntil(done, timeout);
}

void PumpFor(std::chrono::milliseconds time) {
    platform::RunUntil([] { return false; }, time);
}

}  // namespace quillpost::testing

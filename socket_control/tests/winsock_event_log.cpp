#include "socket_control/tests/winsock_event_log.h"

#include "socket_service/loop/message_loop.h"

namespace quillpost::testing {

WinsockEventLog::WinsockEventLog(Winsock& control) {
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
    events.SecureConnect = [this] { Add("SecureConnect"); };
    events.SendProgress = [this](int32_t sent, int32_t remaining) {
        Add("SendProgress " + std::to_string(sent) + " " + std::to_string(remaining));
    };
}

bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return done() || platform::RunUntil(done, timeout);
}

void PumpFor(std::chrono::milliseconds time) {
    platform::RunUntil([] { return false; }, time);
}

}  // namespace quillpost::testing

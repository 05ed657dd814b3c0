#pragma once

#include <chrono>
#include <functional>

#include "socket_control/winsock.h"
#include "test_support/event_log.h"

namespace quillpost::testing {

// Records a control's events as lines such as "SendProgress 4 0" or "Error 10061 source=''".
// Handlers that a test sets afterwards replace the recording of that event.
class WinsockEventLog : public EventLog {
  public:
    explicit WinsockEventLog(Winsock& control);
};

// Runs the message loop until done() holds or the time is up; returns done().
bool Pump(const std::function<bool()>& done,
          std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the message loop for a while, for checking that nothing more happens.
void PumpFor(std::chrono::milliseconds time);

}  // namespace quillpost::testing

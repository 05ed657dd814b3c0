#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "socket_control/winsock.h"

namespace quillpost::testing {

// Records a control's events as lines such as "SendProgress 4 0" or "Error 10061 source=''".
// Handlers that a test sets afterwards replace the recording of that event.
class EventLog {
  public:
    explicit EventLog(Winsock& control);

    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(const std::string& line) const;
    size_t Count(const std::string& prefix) const;
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

// Runs the message loop until done() holds or the time is up; returns done().
bool Pump(const std::function<bool()>& done,
          std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the message loop for a while, for checking that nothing more happens.
void PumpFor(std::chrono::milliseconds time);

}  // namespace quillpost::testing

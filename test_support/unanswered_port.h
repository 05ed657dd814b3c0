#pragma once

#include <cstdint>
#include <string>

namespace quillpost::testing {

// A port on a loopback address that answers no connection attempt for the life of the object:
// a listener whose queue of connections not yet accepted is full, so that the system drops every
// new attempt's first segment and the connecting side waits, as for a host that does not answer.
class UnansweredPort {
  public:
    // dotted: an address of 127.0.0.0/8; port: host byte order. Throws when it cannot be made.
    UnansweredPort(const std::string& dotted, uint16_t port);
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

  private:
    int listener_ = -1;
    int filler_ = -1;  // the one connection the queue holds
};

}  // namespace quillpost::testing

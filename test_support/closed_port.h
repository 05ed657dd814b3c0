#pragma once

#include <cstdint>

namespace quillpost::testing {

// A port on 127.0.0.1 that is bound but not listening for the life of the object, so that every
// connection to it is refused and no other test can take it meanwhile.
class ClosedPort {
  public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    uint16_t Port() const { return port_; }  // host byte order

  private:
    int descriptor_;
    uint16_t port_;
};

}  // namespace quillpost::testing

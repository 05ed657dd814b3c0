#pragma once

#include <cstdint>

#include "test_support/loopback_connection.h"

namespace quillpost::testing {

// A TCP listener on 127.0.0.1 with a port the system chose. Connections to it succeed even when
// nothing accepts them (a backlog of 16), so it also plays a server that never answers.
class LoopbackListener {
  public:
    // receiveBuffer > 0 makes accepted connections read through a small window.
    explicit LoopbackListener(int receiveBuffer = 0);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t Port() const { return port_; }  // host byte order
    // The next connection; throws when none comes within a few seconds.
    LoopbackConnection Accept() const;

  private:
    int descriptor_;
    uint16_t port_;
};

}  // namespace quillpost::testing

#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "test_support/free_loopback_port.h"

namespace quillpost::testing {

// 127.0.0.1 with the port (host byte order; 0 lets the system choose when binding).
sockaddr_in LoopbackAddress(uint16_t port);

// A TCP socket bound to 127.0.0.1 with a port the system chose, closed on exec; throws when it
// cannot be made.
int BoundLoopbackSocket();

// The port (host byte order) the socket is bound to; throws when it cannot be read.
uint16_t BoundPort(int descriptor);

}  // namespace quillpost::testing

#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace quillpost::testing {

// 127.0.0.1 with the port (host byte order; 0 lets the system choose when binding).
sockaddr_in LoopbackAddress(uint16_t port);

// A TCP socket bound to 127.0.0.1 with a port the system chose, closed on exec; throws when it
// cannot be made.
int BoundLoopbackSocket();

// A port (host byte order) that was free a moment ago: bound once and released, for code under
// test to bind itself. For a port that must refuse connections, hold a ClosedPort instead.
uint16_t FreeLoopbackPort();

// The port (host byte order) the socket is bound to; throws when it cannot be read.
uint16_t BoundPort(int descriptor);

}  // namespace quillpost::testing

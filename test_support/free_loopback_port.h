#pragma once

#include <cstdint>

namespace quillpost::testing {

// A port (host byte order) on 127.0.0.1 that was free a moment ago: bound once and released, for
// code under test to bind itself. For a port that must refuse connections, hold a ClosedPort
// instead. Throws when no socket can be bound.
uint16_t FreeLoopbackPort();

}  // namespace quillpost::testing

/*
 * Reserves a port by holding a bound socket; descriptor_ is declared before port_, which is read
 * from it.
 */
#include "test_support/closed_port.h"

#include <unistd.h>

#include "test_support/loopback_address.h"

namespace quillpost::testing {

ClosedPort::ClosedPort() : descriptor_(BoundLoopbackSocket()), port_(BoundPort(descriptor_)) {}

ClosedPort::~ClosedPort() {
    close(descriptor_);
}

}  // namespace quillpost::testing

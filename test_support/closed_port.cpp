#include "test_support/closed_port.h"

#include <stdexcept>

#include "test_support/peer_socket.h"

namespace quillpost::testing {

ClosedPort::ClosedPort()
    : descriptor_(peer::OpenBound(peer::Kind::Stream)), port_(peer::LocalPort(descriptor_)) {
    if (descriptor_ < 0) {
        throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    }
}

ClosedPort::~ClosedPort() {
    peer::Close(descriptor_);
}

}  // namespace quillpost::testing

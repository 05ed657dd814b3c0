#include "test_support/free_loopback_port.h"

#include <stdexcept>

#include "test_support/peer_socket.h"

namespace quillpost::testing {

uint16_t FreeLoopbackPort() {
    const int descriptor = peer::OpenBound(peer::Kind::Stream);
    if (descriptor < 0) {
        throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    }
    const uint16_t port = peer::LocalPort(descriptor);
    peer::Close(descriptor);
    return port;
}

}  // namespace quillpost::testing

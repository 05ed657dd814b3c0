#include "test_support/loopback_listener.h"

#include <stdexcept>

#include "test_support/peer_socket.h"

namespace quillpost::testing {
namespace {

constexpr int kAcceptWaitMs = 5000;

}  // namespace

LoopbackListener::LoopbackListener(int receiveBuffer)
    : descriptor_(peer::OpenBound(peer::Kind::Stream)) {
    if (descriptor_ < 0) {
        throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    }
    if (receiveBuffer > 0) {
        // Set before listening so that accepted connections start with the small window.
        peer::SetReceiveBuffer(descriptor_, receiveBuffer);
    }
    if (!peer::Listen(descriptor_, 16)) {
        peer::Close(descriptor_);
        throw std::runtime_error("listen");
    }
    port_ = peer::LocalPort(descriptor_);
}

LoopbackListener::~LoopbackListener() {
    peer::Close(descriptor_);
}

LoopbackConnection LoopbackListener::Accept() const {
    if (!peer::WaitReadable(descriptor_, kAcceptWaitMs)) {
        throw std::runtime_error("no connection came");
    }
    const int connection = peer::Accept(descriptor_);
    if (connection < 0) {
        throw std::runtime_error("accept");
    }
    return LoopbackConnection(connection);
}

}  // namespace quillpost::testing

#include "test_support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "test_support/loopback_address.h"

namespace quillpost::testing {
namespace {

constexpr int kAcceptWaitMs = 5000;

}  // namespace

LoopbackListener::LoopbackListener(int receiveBuffer) : descriptor_(BoundLoopbackSocket()) {
    if (receiveBuffer > 0) {
        // Set before listening so that accepted connections start with the small window.
        setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    if (listen(descriptor_, 16) != 0) {
        close(descriptor_);
        throw std::runtime_error("listen");
    }
    port_ = BoundPort(descriptor_);
}

LoopbackListener::~LoopbackListener() {
    close(descriptor_);
}

LoopbackConnection LoopbackListener::Accept() const {
    pollfd ready{descriptor_, POLLIN, 0};
    if (poll(&ready, 1, kAcceptWaitMs) != 1) {
        throw std::runtime_error("no connection came");
    }
    const int connection = accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        throw std::runtime_error("accept");
    }
    return LoopbackConnection(connection);
}

}  // namespace quillpost::testing

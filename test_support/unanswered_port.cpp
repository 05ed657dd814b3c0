#include "test_support/unanswered_port.h"

#include <optional>
#include <stdexcept>

#include "test_support/peer_socket.h"

namespace quillpost::testing {
namespace {

peer::Address AddressOf(const std::string& dotted, uint16_t port) {
    const std::optional<peer::Address> address = peer::LoopbackAt(dotted, port);
    if (!address) {
        throw std::runtime_error("not a loopback address: " + dotted);
    }
    return *address;
}

}  // namespace

UnansweredPort::UnansweredPort(const std::string& dotted, uint16_t port) {
    const peer::Address address = AddressOf(dotted, port);
    listener_ = peer::OpenBound(peer::Kind::Stream, address);
    // A backlog of 0 holds one connection: the filler's, which is never accepted.
    if (listener_ < 0 || !peer::Listen(listener_, 0) || (filler_ = peer::ConnectTo(address)) < 0) {
        peer::Close(listener_);
        throw std::runtime_error("cannot fill a listener on " + dotted);
    }
}

UnansweredPort::~UnansweredPort() {
    peer::Close(filler_);
    peer::Close(listener_);
}

}  // namespace quillpost::testing

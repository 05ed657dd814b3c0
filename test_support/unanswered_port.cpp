#include "test_support/unanswered_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillpost::testing {
namespace {

sockaddr_in AddressOf(const std::string& dotted, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, dotted.c_str(), &address.sin_addr) != 1 ||
        (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
        throw std::runtime_error("not a loopback address: " + dotted);
    }
    return address;
}

}  // namespace

UnansweredPort::UnansweredPort(const std::string& dotted, uint16_t port)
    : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      filler_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in address = AddressOf(dotted, port);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    // A backlog of 0 holds one connection: the filler's, which is never accepted.
    if (listener_ < 0 || filler_ < 0 || bind(listener_, raw, sizeof address) != 0 ||
        listen(listener_, 0) != 0 || connect(filler_, raw, sizeof address) != 0) {
        close(listener_);
        close(filler_);
        throw std::runtime_error("cannot fill a listener on " + dotted);
    }
}

UnansweredPort::~UnansweredPort() {
    close(filler_);
    close(listener_);
}

}  // namespace quillpost::testing

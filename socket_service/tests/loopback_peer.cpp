#include "socket_service/tests/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace quillpost::testing {
namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int Check(int result, const char* what) {
    if (result < 0) {
        throw std::runtime_error(what);
    }
    return result;
}

}  // namespace

LoopbackPeer::~LoopbackPeer() {
    Close();
}

LoopbackPeer::LoopbackPeer(LoopbackPeer&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

LoopbackPeer& LoopbackPeer::operator=(LoopbackPeer&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

LoopbackPeer LoopbackPeer::Listen() {
    LoopbackPeer peer(Check(socket(AF_INET, SOCK_STREAM, 0), "socket"));
    const sockaddr_in address = Loopback(0);
    Check(bind(peer.descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address),
          "bind");
    Check(listen(peer.descriptor_, 16), "listen");
    return peer;
}

LoopbackPeer LoopbackPeer::Connect(uint16_t port) {
    LoopbackPeer peer(Check(socket(AF_INET, SOCK_STREAM, 0), "socket"));
    const sockaddr_in address = Loopback(port);
    Check(connect(peer.descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address),
          "connect");
    return peer;
}

uint16_t LoopbackPeer::UnusedPort() {
    LoopbackPeer peer(Check(socket(AF_INET, SOCK_STREAM, 0), "socket"));
    const sockaddr_in address = Loopback(0);
    Check(bind(peer.descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address),
          "bind");
    return peer.Port();
}

uint16_t LoopbackPeer::Port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    Check(getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length), "getsockname");
    return ntohs(address.sin_port);
}

LoopbackPeer LoopbackPeer::Accept() const {
    return LoopbackPeer(Check(accept(descriptor_, nullptr, nullptr), "accept"));
}

void LoopbackPeer::Send(const std::string& bytes) const {
    Check(static_cast<int>(send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL)), "send");
}

std::string LoopbackPeer::ReceiveAvailable() const {
    pollfd ready{descriptor_, POLLIN, 0};
    std::string bytes;
    char buffer[65536];
    for (int wait = 1000; poll(&ready, 1, wait) > 0; wait = 0) {
        const ssize_t n = recv(descriptor_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

void LoopbackPeer::CloseWithReset() {
    const linger abort{1, 0};
    setsockopt(descriptor_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
}

void LoopbackPeer::Close() {
    if (descriptor_ >= 0) {
        close(std::exchange(descriptor_, -1));
    }
}

}  // namespace quillpost::testing

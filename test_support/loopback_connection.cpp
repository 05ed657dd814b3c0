#include "test_support/loopback_connection.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "test_support/loopback_address.h"

namespace quillpost::testing {
namespace {

constexpr int kWaitMs = 5000;

bool WaitReadable(int descriptor, int milliseconds = kWaitMs) {
    pollfd ready{descriptor, POLLIN, 0};
    return poll(&ready, 1, milliseconds) == 1;
}

}  // namespace

LoopbackConnection::~LoopbackConnection() {
    Close();
}

LoopbackConnection::LoopbackConnection(LoopbackConnection&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

LoopbackConnection& LoopbackConnection::operator=(LoopbackConnection&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

LoopbackConnection LoopbackConnection::Connect(uint16_t port) {
    LoopbackConnection connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = LoopbackAddress(port);
    if (connection.descriptor_ < 0 ||
        connect(connection.descriptor_, reinterpret_cast<const sockaddr*>(&address),
                sizeof address) != 0) {
        throw std::runtime_error("cannot connect to 127.0.0.1");
    }
    return connection;
}

void LoopbackConnection::Send(const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(descriptor_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("send");
        }
        sent += static_cast<std::size_t>(n);
    }
}

std::string LoopbackConnection::Receive(std::size_t count) const {
    std::string bytes(count, '\0');
    std::size_t received = 0;
    while (received < count && WaitReadable(descriptor_)) {
        const ssize_t n = recv(descriptor_, bytes.data() + received, count - received, 0);
        if (n <= 0) {
            break;
        }
        received += static_cast<std::size_t>(n);
    }
    bytes.resize(received);
    return bytes;
}

std::string LoopbackConnection::ReceiveAvailable() const {
    std::string bytes;
    char buffer[65536];
    for (int wait = 1000; WaitReadable(descriptor_, wait); wait = 0) {
        const ssize_t n = recv(descriptor_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool LoopbackConnection::WaitForEnd() const {
    char scratch[4096];
    while (WaitReadable(descriptor_)) {
        const ssize_t n = recv(descriptor_, scratch, sizeof scratch, 0);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            return false;
        }
    }
    return false;
}

void LoopbackConnection::ShutdownSending() const {
    shutdown(descriptor_, SHUT_WR);
}

void LoopbackConnection::CloseWithReset() {
    const linger abort{1, 0};
    setsockopt(descriptor_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
}

void LoopbackConnection::Close() {
    if (descriptor_ >= 0) {
        close(std::exchange(descriptor_, -1));
    }
}

}  // namespace quillpost::testing

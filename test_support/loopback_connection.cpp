#include "test_support/loopback_connection.h"

#include <stdexcept>
#include <utility>

#include "test_support/peer_socket.h"

namespace quillpost::testing {
namespace {

constexpr int kWaitMs = 5000;

bool WaitReadable(int descriptor, int milliseconds = kWaitMs) {
    return peer::WaitReadable(descriptor, milliseconds);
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
    LoopbackConnection connection(peer::ConnectTo(port));
    if (connection.descriptor_ < 0) {
        throw std::runtime_error("cannot connect to 127.0.0.1");
    }
    return connection;
}

void LoopbackConnection::Send(const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const long n = peer::Send(descriptor_, bytes.data() + sent, bytes.size() - sent);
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
        const long n = peer::Receive(descriptor_, bytes.data() + received, count - received);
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
        const long n = peer::Receive(descriptor_, buffer, sizeof buffer);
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
        const long n = peer::Receive(descriptor_, scratch, sizeof scratch);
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
    peer::ShutdownSending(descriptor_);
}

void LoopbackConnection::CloseWithReset() {
    peer::SetAbortiveClose(descriptor_);
    Close();
}

void LoopbackConnection::Close() {
    if (descriptor_ >= 0) {
        peer::Close(std::exchange(descriptor_, -1));
    }
}

}  // namespace quillpost::testing

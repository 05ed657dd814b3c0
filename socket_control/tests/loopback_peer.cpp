/*
 * Plays the remote end of a connection with blocking system sockets, apart from the control's
 * message loop. A listener binds to port 0 on loopback, reads back the port the system picked, and
 * hands each accepted descriptor to a connection object that closes it. Waits for input go through
 * poll with a fixed limit, so a silent peer cannot hang a test. Failed setup and sends throw,
 * while reads return what they got.
 */
#include "socket_control/tests/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace quillpost::testing {
namespace {

constexpr int kTimeoutMs = 5000;

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

// A timeout (0) and a poll error (-1) both give false. End of stream also counts as readable, so
// the caller's recv has to tell it from data.
bool WaitReadable(int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    return poll(&ready, 1, kTimeoutMs) == 1;
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int32_t BoundPort(int descriptor) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    Check(getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0,
          "getsockname");
    return ntohs(address.sin_port);
}

}  // namespace

PeerConnection::PeerConnection(int descriptor) : descriptor_(descriptor) {}

PeerConnection::~PeerConnection() {
    Close();
}

// The source is left with -1, which Close skips, so the descriptor has one owner.
PeerConnection::PeerConnection(PeerConnection&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

void PeerConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from the offset. MSG_NOSIGNAL
        // makes a broken connection an error return instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = send(descriptor_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        Check(n > 0, "send");
        sent += static_cast<size_t>(n);
    }
}

std::string PeerConnection::Receive(size_t count) {
    std::string bytes(count, '\0');
    size_t received = 0;
    // The limit starts anew for each piece, so a slow but steady sender can stretch the call
    // beyond five seconds.
    while (received < count && WaitReadable(descriptor_)) {
        const ssize_t n = recv(descriptor_, bytes.data() + received, count - received, 0);
        if (n <= 0) {
            break;
        }
        received += static_cast<size_t>(n);
    }
    bytes.resize(received);
    return bytes;
}

bool PeerConnection::WaitForEnd() {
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

void PeerConnection::ShutdownSending() {
    shutdown(descriptor_, SHUT_WR);
}

void PeerConnection::Close() {
    if (descriptor_ != -1) {
        close(std::exchange(descriptor_, -1));
    }
}

PeerListener::PeerListener(int receiveBuffer) : descriptor_(socket(AF_INET, SOCK_STREAM, 0)) {
    Check(descriptor_ != -1, "socket");
    if (receiveBuffer > 0) {
        // Set before listening so that accepted connections start with the small window.
        setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    const sockaddr_in address = Loopback(0);
    Check(bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
          "bind");
    Check(listen(descriptor_, 8) == 0, "listen");
    // Only after bind does the socket have the port that the system chose for 0.
    port_ = BoundPort(descriptor_);
}

PeerListener::~PeerListener() {
    close(descriptor_);
}

PeerConnection PeerListener::Accept() {
    Check(WaitReadable(descriptor_), "no connection came");
    const int connection = accept(descriptor_, nullptr, nullptr);
    Check(connection != -1, "accept");
    return PeerConnection(connection);
}

int32_t ClosedPort() {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(0);
    Check(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
          "bind");
    const int32_t port = BoundPort(descriptor);
    close(descriptor);
    return port;
}

}  // namespace quillpost::testing

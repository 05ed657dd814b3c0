#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "test_support/peer_socket.h"
#include "test_support/peer_socket_native_p.h"

namespace quillpost::testing::peer {

using detail::Loopback;
using detail::Native;

std::optional<Address> LoopbackAt(const std::string& dotted, uint16_t port) {
    return detail::LoopbackAt(dotted, port);
}

int OpenBound(Kind kind) {
    return OpenBound(kind, Loopback(0));
}

int OpenBound(Kind kind, const Address& at) {
    const int s =
        socket(AF_INET, (kind == Kind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Native(at);
    if (s >= 0 && bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

int ConnectTo(uint16_t port) {
    return ConnectTo(Loopback(port));
}

int ConnectTo(const Address& to) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Native(to);
    if (s >= 0 && connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

void Close(int socket) {
    close(socket);
}

uint16_t LocalPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0
               ? ntohs(address.sin_port)
               : 0;
}

bool Listen(int socket, int backlog) {
    return listen(socket, backlog) == 0;
}

int Accept(int socket) {
    return accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
}

bool WaitReadable(int socket, int milliseconds) {
    pollfd ready{socket, POLLIN, 0};
    return poll(&ready, 1, milliseconds) == 1;
}

long Send(int socket, const char* data, std::size_t size) {
    return send(socket, data, size, MSG_NOSIGNAL);
}

long Receive(int socket, char* buffer, std::size_t size) {
    return recv(socket, buffer, size, 0);
}

long ReceiveFrom(int socket, char* buffer, std::size_t size, Address& from) {
    sockaddr_in native{};
    socklen_t length = sizeof native;
    const long n = recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&native), &length);
    from = {native.sin_addr.s_addr, native.sin_port};
    return n;
}

long SendTo(int socket, const char* data, std::size_t size, const Address& to) {
    const sockaddr_in native = Native(to);
    return sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&native),
                  sizeof native);
}

void ShutdownSending(int socket) {
    shutdown(socket, SHUT_WR);
}

void SetReceiveBuffer(int socket, int bytes) {
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void SetAbortiveClose(int socket) {
    const linger abort{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace quillpost::testing::peer

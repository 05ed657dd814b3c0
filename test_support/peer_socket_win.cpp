// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>
// clang-format on

#include "test_support/peer_socket.h"
#include "test_support/peer_socket_native_p.h"

namespace quillpost::testing::peer {
namespace {

using detail::Loopback;
using detail::Native;

// The peers hold Windows Sockets started for the life of the process.
void Start() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(0x0202, &data) == 0;
    }();
    (void)started;
}

int FromNative(SOCKET s) {
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}

SOCKET ToNative(int s) {
    return static_cast<SOCKET>(static_cast<unsigned>(s));
}

}  // namespace

std::optional<Address> LoopbackAt(const std::string& dotted, uint16_t port) {
    return detail::LoopbackAt(dotted, port);
}

int OpenBound(Kind kind) {
    return OpenBound(kind, Loopback(0));
}

int OpenBound(Kind kind, const Address& at) {
    Start();
    const SOCKET s = socket(AF_INET, kind == Kind::Stream ? SOCK_STREAM : SOCK_DGRAM, 0);
    const sockaddr_in address = Native(at);
    if (s != INVALID_SOCKET &&
        bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return -1;
    }
    return FromNative(s);
}

int ConnectTo(uint16_t port) {
    return ConnectTo(Loopback(port));
}

int ConnectTo(const Address& to) {
    Start();
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Native(to);
    if (s != INVALID_SOCKET &&
        connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return -1;
    }
    return FromNative(s);
}

void Close(int socket) {
    closesocket(ToNative(socket));
}

uint16_t LocalPort(int socket) {
    sockaddr_in address{};
    int length = sizeof address;
    return getsockname(ToNative(socket), reinterpret_cast<sockaddr*>(&address), &length) == 0
               ? ntohs(address.sin_port)
               : 0;
}

bool Listen(int socket, int backlog) {
    return listen(ToNative(socket), backlog) == 0;
}

int Accept(int socket) {
    return FromNative(accept(ToNative(socket), nullptr, nullptr));
}

bool WaitReadable(int socket, int milliseconds) {
    WSAPOLLFD ready{ToNative(socket), POLLRDNORM, 0};
    return WSAPoll(&ready, 1, milliseconds) == 1;
}

long Send(int socket, const char* data, std::size_t size) {
    return send(ToNative(socket), data, static_cast<int>(size), 0);
}

long Receive(int socket, char* buffer, std::size_t size) {
    return recv(ToNative(socket), buffer, static_cast<int>(size), 0);
}

long ReceiveFrom(int socket, char* buffer, std::size_t size, Address& from) {
    sockaddr_in native{};
    int length = sizeof native;
    const long n = recvfrom(ToNative(socket), buffer, static_cast<int>(size), 0,
                            reinterpret_cast<sockaddr*>(&native), &length);
    from = {native.sin_addr.s_addr, native.sin_port};
    return n;
}

long SendTo(int socket, const char* data, std::size_t size, const Address& to) {
    const sockaddr_in native = Native(to);
    return sendto(ToNative(socket), data, static_cast<int>(size), 0,
                  reinterpret_cast<const sockaddr*>(&native), sizeof native);
}

void ShutdownSending(int socket) {
    shutdown(ToNative(socket), SD_SEND);
}

void SetReceiveBuffer(int socket, int bytes) {
    setsockopt(ToNative(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes),
               sizeof bytes);
}

void SetAbortiveClose(int socket) {
    const linger abort{1, 0};
    setsockopt(ToNative(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
               sizeof abort);
}

}  // namespace quillpost::testing::peer

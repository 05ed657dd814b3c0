#pragma once

#include "socket_service/winsock/winsock.h"

// Our addresses and options in the platform's own socket structures, which both platforms'
// socket headers declare alike. For the platform's socket code, after its socket headers
// (<netinet/in.h> and <sys/socket.h> on Linux, <winsock2.h> on Windows).
namespace quillpost::winsock::detail {

inline sockaddr_in ToSockAddr(const SockAddrIn& address) {
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_port = address.Port;
    native.sin_addr.s_addr = address.Address;
    return native;
}

inline SockAddrIn FromSockAddr(const sockaddr_in& native) {
    return SockAddrIn{native.sin_port, native.sin_addr.s_addr};
}

inline int NativeOption(SocketOption option) {
    switch (option) {
        case SocketOption::ReceiveBuffer:
            return SO_RCVBUF;
        case SocketOption::SendBuffer:
            return SO_SNDBUF;
        case SocketOption::Broadcast:
            return SO_BROADCAST;
        case SocketOption::Type:
            return SO_TYPE;
    }
    return -1;
}

}  // namespace quillpost::winsock::detail

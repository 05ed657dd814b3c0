#pragma once

#include <cstdint>

#include "socket_service/winsock/winsock.h"

// Small helpers shared by the control's source files for talking to the platform's sockets.
namespace quillpost {

// Raises the platform's last error number with an empty description.
[[noreturn]] void RaiseLastSocketError(const char* source);

// The IPv4 socket address of an address in network order and a port 0..65535 (error 6 outside).
winsock::SockAddrIn SocketAddress(uint32_t address, int32_t port);

// The port of a socket address as 0..65535.
int32_t PortOf(const winsock::SockAddrIn& address);

}  // namespace quillpost

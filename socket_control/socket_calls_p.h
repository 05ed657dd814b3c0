#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/error_record.h"
#include "common/typed_value.h"
#include "socket_service/winsock/winsock.h"

// Small helpers shared by the control's source files for talking to the platform's sockets.
namespace quillpost {

// Raises the platform's last error number with an empty description.
[[noreturn]] void RaiseLastSocketError(const char* source);

// The IPv4 socket address of an address in network order and a port 0..65535 (error 6 outside).
winsock::SockAddrIn SocketAddress(uint32_t address, int32_t port);

// The port of a socket address as 0..65535.
int32_t PortOf(const winsock::SockAddrIn& address);

// What one socket call can take of `size` bytes.
int CallLength(std::size_t size);

// The bytes that a send or sendto call which returned `result` took; nullopt when it would block.
// Any other failure raises its number with Source "CSocket.SendData".
std::optional<std::size_t> TakenBySend(int result);

// One receive call, receive(area), straight into an area of chunkSize bytes at the end of `into`;
// keeps what it put there and returns the count. A failure raises its number with Source
// "CSocket.RecvToBuffer".
template <typename ReceiveCall>
int32_t ReceiveInto(Bytes& into, int32_t chunkSize, ReceiveCall&& receive) {
    const std::size_t start = into.size();
    into.resize(start + static_cast<std::size_t>(chunkSize));
    const int n = receive(reinterpret_cast<char*>(into.data() + start));
    const int32_t error = n == winsock::kSocketError ? winsock::WSAGetLastError() : 0;
    into.resize(start + static_cast<std::size_t>(n == winsock::kSocketError ? 0 : n));
    if (n == winsock::kSocketError) {
        Raise(error, "", "CSocket.RecvToBuffer");
    }
    return n;
}

}  // namespace quillpost

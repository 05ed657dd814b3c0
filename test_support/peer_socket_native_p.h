#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "test_support/peer_socket.h"

// The peers' addresses in the platform's own structure, which both platforms' socket headers
// declare alike. For the platform's peer code, after its socket headers (<netinet/in.h> on Linux,
// <winsock2.h> and <ws2tcpip.h> on Windows).
namespace quillpost::testing::peer::detail {

inline sockaddr_in Native(const Address& address) {
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_port = address.Port;
    native.sin_addr.s_addr = address.Host;
    return native;
}

inline Address Loopback(uint16_t port) {
    return {htonl(INADDR_LOOPBACK), htons(port)};
}

inline std::optional<Address> LoopbackAt(const std::string& dotted, uint16_t port) {
    in_addr host{};
    if (inet_pton(AF_INET, dotted.c_str(), &host) != 1 || (ntohl(host.s_addr) >> 24) != 127) {
        return std::nullopt;
    }
    return Address{host.s_addr, htons(port)};
}

}  // namespace quillpost::testing::peer::detail

#pragma once

#include <ares.h>

#include <functional>
#include <memory>

#include "socket_service/winsock/winsock.h"

namespace quillpost::winsock::detail {

// Where the resolver's c-ares sockets wait: in the loop's epoll set on Linux, under
// WSAAsyncSelect on a hidden window of their own on Windows. Readiness reaches `ready` from the
// loop, never inside Watch, with the socket that can be read and the one that can be written
// (ARES_SOCKET_BAD for none).
class ResolverSockets {
  public:
    using Ready = std::function<void(ares_socket_t readable, ares_socket_t writable)>;

    explicit ResolverSockets(Ready ready);
    ~ResolverSockets();
    ResolverSockets(const ResolverSockets&) = delete;
    ResolverSockets& operator=(const ResolverSockets&) = delete;

    // What c-ares wants to hear of the socket; neither stops watching it.
    void Watch(ares_socket_t socket, bool readable, bool writable);

  private:
    class Watcher;
    std::unique_ptr<Watcher> watcher_;
};

// Reads the name and the IPv4 addresses of a host record as the platform's headers lay it out;
// false when the record has no name.
bool FillHostEntry(HostEntry& entry, const hostent& host);

}  // namespace quillpost::winsock::detail

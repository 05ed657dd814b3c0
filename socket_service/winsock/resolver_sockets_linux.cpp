#include "socket_service/winsock/resolver_sockets_p.h"

#include <netdb.h>
#include <sys/epoll.h>

#include <cstring>

#include "socket_service/loop/descriptor_watcher.h"

namespace quillpost::winsock::detail {

class ResolverSockets::Watcher final : public platform::DescriptorWatcher {
  public:
    explicit Watcher(Ready ready) : Ready_(std::move(ready)) {}

    void OnReady(int descriptor, uint32_t epollEvents) override {
        const bool readable = (epollEvents & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0;
        const bool writable = (epollEvents & EPOLLOUT) != 0;
        Ready_(readable ? descriptor : ARES_SOCKET_BAD, writable ? descriptor : ARES_SOCKET_BAD);
    }

  private:
    Ready Ready_;
};

ResolverSockets::ResolverSockets(Ready ready)
    : watcher_(std::make_unique<Watcher>(std::move(ready))) {}

ResolverSockets::~ResolverSockets() = default;

void ResolverSockets::Watch(ares_socket_t socket, bool readable, bool writable) {
    if (!readable && !writable) {
        platform::UnwatchDescriptor(socket);
        return;
    }
    platform::WatchDescriptor(
        socket, (readable ? uint32_t{EPOLLIN} : 0) | (writable ? uint32_t{EPOLLOUT} : 0),
        *watcher_);
}

bool FillHostEntry(HostEntry& entry, const hostent& host) {
    entry.Name = host.h_name != nullptr ? host.h_name : "";
    entry.Addresses.clear();
    for (char** address = host.h_addr_list; address != nullptr && *address != nullptr; ++address) {
        uint32_t value;
        std::memcpy(&value, *address, sizeof value);
        entry.Addresses.push_back(value);
    }
    return host.h_name != nullptr;
}

}  // namespace quillpost::winsock::detail

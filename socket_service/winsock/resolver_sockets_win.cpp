// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "socket_service/winsock/resolver_sockets_p.h"

#include <cstring>
#include <stdexcept>

#include "socket_service/loop/event_loop_win_p.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::winsock::detail {
namespace {

constexpr platform::MessageId kReady = WM_APP + 1;

}  // namespace

// The resolver's sockets report to a hidden window of their own, so their messages never meet the
// sockets of the controls. The resolver holds Windows Sockets started for as long as it lives:
// a look-up of service records needs no WSAStartup of its caller.
class ResolverSockets::Watcher {
  public:
    explicit Watcher(Ready ready) : ready_(std::move(ready)) {
        WSADATA data;
        if (::WSAStartup(0x0202, &data) != 0) {
            throw std::runtime_error("the resolver's sockets cannot start");
        }
        window_ = platform::CreateHiddenWindow("STATIC", "RESOLVER_WINDOW");
        platform::SetWindowProc(
            window_,
            [this](platform::WindowHandle, platform::MessageId id, platform::WParam socket,
                   platform::LParam reply) -> intptr_t {
                if (id == kReady) {
                    OnReady(static_cast<ares_socket_t>(socket), WSAGETSELECTEVENT(reply));
                }
                return 0;
            });
    }

    ~Watcher() {
        platform::DestroyWindow(window_);
        ::WSACleanup();
    }

    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    void Watch(ares_socket_t socket, bool readable, bool writable) {
        const long events =
            (readable ? FD_READ | FD_CLOSE : 0) | (writable ? FD_WRITE | FD_CONNECT : 0);
        ::WSAAsyncSelect(socket, platform::detail::ToHwnd(window_), events != 0 ? kReady : 0,
                         events);
    }

  private:
    // A notification still queued for a socket c-ares has since closed names a socket it no
    // longer knows, which it ignores.
    void OnReady(ares_socket_t socket, int event) {
        const bool readable = (event & (FD_READ | FD_CLOSE)) != 0;
        const bool writable = (event & (FD_WRITE | FD_CONNECT)) != 0;
        ready_(readable ? socket : ARES_SOCKET_BAD, writable ? socket : ARES_SOCKET_BAD);
    }

    Ready ready_;
    platform::WindowHandle window_ = 0;
};

ResolverSockets::ResolverSockets(Ready ready)
    : watcher_(std::make_unique<Watcher>(std::move(ready))) {}

ResolverSockets::~ResolverSockets() = default;

void ResolverSockets::Watch(ares_socket_t socket, bool readable, bool writable) {
    watcher_->Watch(socket, readable, writable);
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

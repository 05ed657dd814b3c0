#include "socket_service/winsock/winsock.h"

#include <bit>

#include "socket_service/winsock/host_resolver_p.h"
#include "socket_service/winsock/winsock_p.h"

// The Windows Sockets calls that read the same on both platforms.
namespace quillpost::winsock {

namespace detail {

int32_t StartHostLookup(platform::WindowHandle window, platform::MessageId message,
                        std::string_view name, std::shared_ptr<HostEntry> buffer) {
    int32_t error = 0;
    const int32_t handle =
        HostResolver::Current().Start(window, message, name, std::move(buffer), error);
    if (handle == 0) {
        WSASetLastError(error);
    }
    return handle;
}

}  // namespace detail

uint16_t Htons(uint16_t value) {
    if constexpr (std::endian::native == std::endian::big) {
        return value;
    }
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

uint16_t Ntohs(uint16_t value) {
    return Htons(value);
}

// The hosts file alone: a reverse look-up through DNS would wait for the machine's DNS server.
std::optional<std::string> GetHostByAddr(uint32_t address) {
    return detail::HostResolver::Current().NameFromHostsFile(address);
}

int32_t AsyncGetServiceRecords(platform::WindowHandle window, platform::MessageId message,
                               std::string_view name,
                               std::shared_ptr<std::vector<ServiceRecord>> records) {
    int32_t error = 0;
    const int32_t handle = detail::HostResolver::Current().StartServiceQuery(
        window, message, name, std::move(records), error);
    if (handle == 0) {
        WSASetLastError(error);
    }
    return handle;
}

}  // namespace quillpost::winsock

#include "socket_service/winsock/resolver_testing_p.h"

#include <charconv>
#include <string>

#include "socket_service/winsock/host_resolver_p.h"

namespace quillpost::winsock {
namespace {

// c-ares takes a missing port, and port 0, as 53: a test's own server never listens there.
bool NamesItsOwnPort(std::string_view server) {
    const auto colon = server.rfind(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view digits = server.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return error == std::errc() && end == digits.data() + digits.size() && port > 0 &&
           port <= 65535 && port != 53;
}

}  // namespace

bool UseDnsServersForTesting(std::string_view servers) {
    for (std::string_view rest = servers; !rest.empty();) {
        const auto comma = rest.find(',');
        if (!NamesItsOwnPort(rest.substr(0, comma))) {
            return false;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return !servers.empty() && detail::HostResolver::Current().SetServers(servers);
}

}  // namespace quillpost::winsock

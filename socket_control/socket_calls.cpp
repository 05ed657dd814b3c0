#include "socket_control/socket_calls_p.h"

#include <algorithm>
#include <climits>

#include "common/error_record.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {

void RaiseLastSocketError(const char* source) {
    Raise(winsock::WSAGetLastError(), "", source);
}

winsock::SockAddrIn SocketAddress(uint32_t address, int32_t port) {
    return winsock::SockAddrIn{winsock::Htons(ws2_32_dll::LongToWord(port)), address};
}

int32_t PortOf(const winsock::SockAddrIn& address) {
    return ws2_32_dll::WordToLong(static_cast<int16_t>(winsock::Ntohs(address.Port)));
}

int CallLength(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

std::optional<std::size_t> TakenBySend(int result) {
    if (result != winsock::kSocketError) {
        return static_cast<std::size_t>(result);
    }
    const int32_t error = winsock::WSAGetLastError();
    if (error != winsock::kWSAEWOULDBLOCK) {
        Raise(error, "", "CSocket.SendData");
    }
    return {};
}

}  // namespace quillpost

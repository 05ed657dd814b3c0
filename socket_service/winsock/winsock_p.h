#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "socket_service/winsock/winsock.h"

namespace quillpost::winsock::detail {

// Starts the look-up of the name's addresses for WSAAsyncGetHostByName; 0, with the reason for
// WSAGetLastError, when it cannot start.
int32_t StartHostLookup(platform::WindowHandle window, platform::MessageId message,
                        std::string_view name, std::shared_ptr<HostEntry> buffer);

}  // namespace quillpost::winsock::detail

#pragma once

#include <cstdint>

namespace quillpost::testing {

// The largest datagram the platform's WSAStartup reports for version 1.1.
extern const int32_t kPlatformMaxDatagram;

}  // namespace quillpost::testing

#include "socket_service/tests/platform_datagram_size.h"

namespace quillpost::testing {

// The largest IPv4 UDP payload Linux sends: 65535 less the IP and UDP headers.
const int32_t kPlatformMaxDatagram = 65507;

}  // namespace quillpost::testing

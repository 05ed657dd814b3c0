#include "socket_service/tests/platform_datagram_size.h"

namespace quillpost::testing {

// What Windows Sockets reports in WSADATA.iMaxUdpDg for version 1.1.
const int32_t kPlatformMaxDatagram = 65467;

}  // namespace quillpost::testing

#pragma once

#include <cstdint>

namespace quillpost::winsock::detail {

// The Windows Sockets error number for a Linux errno value. EPIPE depends on the socket's state
// and is decided by the caller; here it reads as a reset.
int32_t WsaErrorFromErrno(int error);

}  // namespace quillpost::winsock::detail

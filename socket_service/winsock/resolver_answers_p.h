#pragma once

#include <cstdint>
#include <vector>

#include "socket_service/loop/message_loop.h"
#include "socket_service/winsock/winsock.h"

// What a finished c-ares look-up tells its owner, on every platform.
namespace quillpost::winsock::detail {

// Whether c-ares ended the look-up itself (cancelled, or its channel destroyed): nothing is posted
// for it then.
bool Abandoned(int aresStatus);

// The Windows Sockets number for a finished look-up's c-ares status; 0 for success.
int32_t WsaErrorFromAresStatus(int aresStatus);

// A completion's lParam: the error in the high word.
platform::LParam AsyncReply(int32_t error);

// Reads the records of a successful SRV answer into `records`; the error the query then reports
// (0, or 11004 for an answer without records).
int32_t ReadServiceAnswer(const unsigned char* answer, int length,
                          std::vector<ServiceRecord>& records);

}  // namespace quillpost::winsock::detail

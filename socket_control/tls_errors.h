#pragma once

#include <cstdint>
#include <string>

#include "tls/failure.h"

namespace quillpost {

// Numbers of the Error event for a failed TLS session, beside the Windows Sockets numbers.
inline constexpr int32_t sckTlsNotTrusted = 12045;        // no trusted authority issued it
inline constexpr int32_t sckTlsExpired = 12037;           // outside its validity
inline constexpr int32_t sckTlsOtherName = 12038;         // issued for another host
inline constexpr int32_t sckTlsProtocolTooOld = 12158;    // nothing newer than TLS 1.1
inline constexpr int32_t sckTlsHandshakeFailed = 12157;   // any other failure of the handshake
inline constexpr int32_t sckTlsBroken = 12152;            // a failure after the handshake
inline constexpr int32_t sckTlsCaFileUnreadable = 12044;  // the named CA file cannot be read

int32_t TlsErrorNumber(tls::FailureKind kind);
bool IsTlsErrorNumber(int32_t number);

// The Error event's description: why, in Russian, then the certificate's subject, issuer and
// SHA-256 fingerprint when the server sent one, a line each.
std::string TlsErrorText(const tls::Failure& failure);

}  // namespace quillpost

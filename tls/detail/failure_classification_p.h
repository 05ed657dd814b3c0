#pragma once

#include "tls/failure.h"

struct ssl_st;
struct x509_st;

namespace quillpost::tls::detail {

// Why the session's last call failed, read from its verification result and OpenSSL's error
// queue (which the caller clears afterwards).
Failure ClassifyFailure(ssl_st* session, bool duringHandshake);

CertificateSummary SummaryOf(x509_st* certificate);

}  // namespace quillpost::tls::detail

#pragma once

#include <string>

#include "tls/certificate_summary.h"

namespace quillpost::tls {

// Why a channel failed.
enum class FailureKind {
    None,
    NotTrusted,        // the chain does not lead to a trusted authority (self-signed included)
    Expired,           // the certificate's validity has ended or not yet begun
    OtherName,         // the certificate names another host or address
    ProtocolTooOld,    // the peer offers nothing newer than TLS 1.1
    HandshakeFailed,   // any other failure before the session was established
    Broken,            // a failure after it: a bad or truncated record, an end without close_notify
    CaFileUnreadable,  // the CA file named for this channel cannot be read
};

struct Failure {
    FailureKind Kind = FailureKind::None;
    // OpenSSL's own words for the cause, for a log or a second line; may be empty.
    std::string Detail;
    // The peer's certificate when it sent one; empty fields otherwise.
    CertificateSummary Certificate;
};

}  // namespace quillpost::tls

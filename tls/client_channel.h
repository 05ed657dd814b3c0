#pragma once

#include <memory>
#include <string>

#include "tls/channel.h"

namespace quillpost::tls {

struct ClientOptions {
    // The server as the user named it: a host name (checked against the certificate and sent as
    // SNI) or an IPv4 or IPv6 literal (checked as an address, no SNI).
    std::string Host;
    // A PEM file of the authorities to trust; empty for the system's store.
    std::string CaFile;
    // The SHA-256 fingerprint of a certificate the user chose to trust (any form that
    // NormalizedFingerprint reads): that certificate is accepted whatever the other checks say.
    std::string TrustedFingerprint;
};

// A client channel that has sent its ClientHello: TLS 1.2 or newer, the peer's certificate
// checked against the trusted authorities and Host, renegotiation refused. A CA file that
// cannot be read gives a channel that has already failed with CaFileUnreadable.
std::unique_ptr<Channel> MakeClientChannel(const ClientOptions& options);

}  // namespace quillpost::tls

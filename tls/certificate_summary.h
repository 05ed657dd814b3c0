#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillpost::tls {

// What a user is shown of a certificate to decide whether to trust it.
struct CertificateSummary {
    std::string Subject;  // one line, RFC 2253 order ("CN=localhost,O=...")
    std::string Issuer;
    std::string Sha256;  // 64 lowercase hexadecimal digits of the DER form; empty without one
};

// A SHA-256 fingerprint as the user or a tool writes it (upper or lower case, pairs separated by
// ":" or not) in the form of CertificateSummary::Sha256, or nothing when it is not one.
std::optional<std::string> NormalizedFingerprint(std::string_view text);

}  // namespace quillpost::tls

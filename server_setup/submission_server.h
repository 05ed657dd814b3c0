#pragma once

#include <cstdint>
#include <string>

namespace quillpost {

// How a submission server wants the connection secured (RFC 8314): TLS from the first byte
// (port 465), or STARTTLS after the greeting (port 587).
enum class SubmissionSecurity { StartTls, ImplicitTls };

// Where a mail domain's users hand their mail in.
struct SubmissionServer {
    std::string Host;
    int32_t Port = 0;
    SubmissionSecurity Security = SubmissionSecurity::StartTls;

    bool operator==(const SubmissionServer&) const = default;
};

}  // namespace quillpost

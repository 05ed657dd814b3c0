#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillpost {

// How a submission server wants the connection secured (RFC 8314): TLS from the first byte
// (port 465), or STARTTLS after the greeting (port 587).
enum class SubmissionSecurity { StartTls, ImplicitTls };

// The value of the "Security" setting and of the SMTP component's Security: 1 or 2.
constexpr int32_t SecuritySetting(SubmissionSecurity security) {
    return security == SubmissionSecurity::ImplicitTls ? 2 : 1;
}

// "STARTTLS" or "SSL/TLS", as the settings and the provider table name them.
constexpr std::string_view SecurityName(SubmissionSecurity security) {
    return security == SubmissionSecurity::ImplicitTls ? "SSL/TLS" : "STARTTLS";
}

// Where a mail domain's users hand their mail in.
struct SubmissionServer {
    std::string Host;
    int32_t Port = 0;
    SubmissionSecurity Security = SubmissionSecurity::StartTls;

    bool operator==(const SubmissionServer&) const = default;
};

}  // namespace quillpost

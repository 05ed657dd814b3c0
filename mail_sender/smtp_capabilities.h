#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillpost {

// What a server's reply to EHLO offers (RFC 5321, section 4.1.1.1): the extensions this client
// uses. Keywords and mechanisms are compared without regard to case.
struct SmtpCapabilities {
    bool StartTls = false;   // RFC 3207
    bool AuthPlain = false;  // RFC 4954 with RFC 4616
    bool AuthLogin = false;
    bool SmtpUtf8 = false;      // RFC 6531
    bool Pipelining = false;    // RFC 2920
    bool EightBitMime = false;  // RFC 6152
    bool Size = false;          // RFC 1870
    // RFC 1870: the largest message the server takes; nullopt without SIZE or with SIZE 0 (no
    // fixed limit).
    std::optional<uint64_t> SizeLimit;
};

// Reads the extension lines of a complete 250 reply (every line after the first).
SmtpCapabilities ParseCapabilities(std::string_view ehloReply);

}  // namespace quillpost

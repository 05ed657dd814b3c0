#pragma once

// The keys of the settings store and the texts the six server settings have when nothing is
// stored. Plain constants, so that a program can name a setting without linking the store.
namespace quillpost {

// One server setting: its key in the store and the text it has when nothing is stored.
struct ServerSetting {
    const char* Key;
    const char* BuiltInText;
};

// The six server settings in the order they are shown, read and written.
inline constexpr ServerSetting kServerSettings[] = {
    {"FromName", "Quillpost"},           {"MailServer", "localhost"}, {"MailServerPort", "25"},
    {"FromMail", "quillpost@localhost"}, {"AuthLogin", "quillpost"},  {"AuthPassword", ""},
};

inline constexpr char kPasswordKey[] = "AuthPassword";

// Beside the six: the encryption (0 none, 1 STARTTLS, 2 SSL/TLS; missing means 0), the
// SHA-256 fingerprint of the one server certificate the user chose to trust, and a shorter time
// limit in seconds for the server's replies (missing means the default limits).
inline constexpr char kSecurityKey[] = "Security";
inline constexpr char kTrustedCertificateKey[] = "TrustedCertificate";
inline constexpr char kTimeoutKey[] = "Timeout";

}  // namespace quillpost

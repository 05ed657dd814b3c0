#pragma once

// The keys of the settings store and the texts the six server settings have when nothing is
// stored. Plain constants, so that a program can name a setting without linking the store.
namespace quillpost {

// One server setting: its key in the store and the text it has when nothing is stored.
struct ServerSetting {
    const char* Key;
    const char* BuiltInText;
};

inline constexpr char kFromNameKey[] = "FromName";
inline constexpr char kMailServerKey[] = "MailServer";
inline constexpr char kMailServerPortKey[] = "MailServerPort";
inline constexpr char kFromMailKey[] = "FromMail";
inline constexpr char kAuthLoginKey[] = "AuthLogin";
inline constexpr char kPasswordKey[] = "AuthPassword";

// The six server settings in the order they are shown, read and written.
inline constexpr ServerSetting kServerSettings[] = {
    {kFromNameKey, "Quillpost"},  {kMailServerKey, "localhost"},
    {kMailServerPortKey, "25"},   {kFromMailKey, "quillpost@localhost"},
    {kAuthLoginKey, "quillpost"}, {kPasswordKey, ""},
};

// Beside the six: the encryption (a setting text of common/security.h; missing means none), the
// SHA-256 fingerprint of the one server certificate the user chose to trust, and a shorter time
// limit in seconds for the server's replies (missing means the default limits).
inline constexpr char kSecurityKey[] = "Security";
inline constexpr char kTrustedCertificateKey[] = "TrustedCertificate";
inline constexpr char kTimeoutKey[] = "Timeout";

// The server to which the user agreed, when the compose window asked, to send the password
// without encryption: "host:port", the host in lower case. Missing: the window asks again.
inline constexpr char kClearPasswordServerKey[] = "ClearPasswordServer";
// The PEM file of the authorities the compose window's encrypted sends trust; missing or empty:
// the system's.
inline constexpr char kCaFileKey[] = "CaFile";
// The signature put below the body of every letter (empty or missing: none).
inline constexpr char kSignatureKey[] = "Signature";

}  // namespace quillpost

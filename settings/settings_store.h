#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The per-user settings store: an INI file in the user's configuration folder, application
// "Kestrova", group "Quorl", every value a text; the file is readable by the user alone.
// "AuthPassword" is kept protected (see password_protection.h); every other value is stored as
// given.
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

// Beside the six: the encryption (0 none, 1 STARTTLS, 2 SSL/TLS; missing means 0) and the
// SHA-256 fingerprint of the one server certificate the user chose to trust.
inline constexpr char kSecurityKey[] = "Security";
inline constexpr char kTrustedCertificateKey[] = "TrustedCertificate";

// Raised when the store cannot be written; the Russian text says why.
class SettingsStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The value stored under the key, or defaultValue when the key is not stored. A stored password
// is unprotected; a sealed one that does not open gives the empty text (see ReadPassword).
std::string ReadSetting(const std::string& key, const std::string& defaultValue);

struct StoredPassword {
    std::string Password;
    // The stored value is sealed but does not open; Password is empty.
    bool Unreadable = false;
};

// The stored password, or defaultValue when none is stored.
StoredPassword ReadPassword(const std::string& defaultValue);

// Stores the value under the key, creating or replacing it; a password is protected first.
void WriteSetting(const std::string& key, const std::string& value);

// Stores every (key, value) pair, or none of them: the password is protected before anything is
// written, and the file is replaced whole. Raises SettingsStoreError when nothing was written.
void WriteSettings(const std::vector<std::pair<std::string, std::string>>& values);

// Whether the store's file exists yet.
bool SettingsStoreExists();

}  // namespace quillpost

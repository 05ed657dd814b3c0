#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "settings/setting_keys.h"

// The per-user settings store: an INI file in the user's configuration folder, application
// "Kestrova", group "Quorl", every value a text; the file is readable by the user alone. Every
// read takes the file as it is on disk: nothing is cached.
// "AuthPassword" is kept protected (see password_protection.h); every other value is stored as
// given.
namespace quillpost {

// Raised when the store cannot be written; the Russian text says why.
class SettingsStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The value stored under the key, or nullopt when the key is not stored. A stored password is
// unprotected; a sealed one that does not open gives the empty text (see ReadPassword).
std::optional<std::string> StoredSetting(const std::string& key);

// StoredSetting, or defaultValue when the key is not stored.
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
// written, and the file is replaced whole (see store_file.h). Raises SettingsStoreError, whose
// Russian text gives the cause (no space, no access, a read-only disk...), when nothing was
// written; the store then reads as before.
void WriteSettings(const std::vector<std::pair<std::string, std::string>>& values);

// Whether the store's file exists yet.
bool SettingsStoreExists();

}  // namespace quillpost

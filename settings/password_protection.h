#pragma once

#include <string>

// Protection of the stored password: libsodium's secretbox under a random key of this user, kept
// in the file "Kestrova/password.key" of the user's data folder, readable by the user alone and
// created on first protection. The protected text is kSealedMarker followed by the Base64 of the
// nonce and the ciphertext, so a sealed value is never mistaken for a plain one.
namespace quillpost {

inline constexpr char kSealedMarker[] = "sealed:";

// The protected text of the password. Raises SettingsStoreError (in Russian) when the key cannot
// be made or read.
std::string ProtectPassword(const std::string& password);

struct UnprotectedPassword {
    std::string Password;
    // A sealed value that does not open (the key is lost, replaced or damaged, or the value was
    // changed): Password is then empty, never the sealed text.
    bool Unreadable = false;
};

// The password inside a stored text. A text without the marker is a plain password, unless it
// opens under this user's key (the unmarked form of earlier versions). Never creates the key.
UnprotectedPassword UnprotectPassword(const std::string& stored);

}  // namespace quillpost

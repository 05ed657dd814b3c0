#pragma once

#include <string>

// Protection of the stored password: libsodium's secretbox under a random key of this user, kept
// in the file "Kestrova/password.key" of the user's data folder, readable by the user alone and
// created on first protection. The protected text is the Base64 of the nonce and the ciphertext.
namespace quillpost {

// The protected text of the password. Raises SettingsStoreError when the key cannot be made or
// read.
std::string ProtectPassword(const std::string& password);

// The password inside a protected text; a text that does not decrypt under this user's key (a
// plain password, or no key yet) is returned unchanged. Never creates the key.
std::string UnprotectPassword(const std::string& stored);

}  // namespace quillpost

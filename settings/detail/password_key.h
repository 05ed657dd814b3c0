#pragma once

#include <sodium.h>

#include <array>

// The user's key for the stored password: where it is kept is the platform's part of the
// protection.
namespace quillpost::detail {

using PasswordKey = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

enum class KeyFile { Missing, Loaded, Unreadable };

// Reads the key. A key that cannot be opened or has the wrong size is Unreadable rather than
// Missing, so it is never silently replaced (errno tells why).
KeyFile ReadPasswordKey(PasswordKey& key);

// Reads the key, making a new random one on first use. Raises SettingsStoreError (in Russian)
// when it cannot be made or read.
void LoadOrCreatePasswordKey(PasswordKey& key);

}  // namespace quillpost::detail

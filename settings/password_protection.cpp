#include "settings/password_protection.h"

#include <sodium.h>

#include <optional>
#include <string_view>
#include <vector>

#include "settings/detail/password_key.h"
#include "settings/settings_store.h"

namespace quillpost {
namespace {

using detail::PasswordKey;

// Wipes the key when it goes out of scope, so it does not linger in freed memory.
struct KeyHolder {
    PasswordKey Bytes{};
    ~KeyHolder() { sodium_memzero(Bytes.data(), Bytes.size()); }
};

void InitSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw SettingsStoreError("Не удалось подготовить шифрование пароля (libsodium).");
    }
}

std::string ToBase64(const std::vector<unsigned char>& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating NUL that sodium writes
    return text;
}

std::optional<std::vector<unsigned char>> FromBase64(const std::string& text) {
    // An empty text seals nothing, and libsodium takes no empty buffer.
    if (text.empty()) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(text.size());
    size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

// The password sealed in the Base64 text, or nullopt when it does not open under the key.
std::optional<std::string> Open(const std::string& text) {
    const std::optional<std::vector<unsigned char>> sealed = FromBase64(text);
    if (!sealed || sealed->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    KeyHolder key;
    if (detail::ReadPasswordKey(key.Bytes) != detail::KeyFile::Loaded) {
        return std::nullopt;
    }
    const unsigned char* nonce = sealed->data();
    const size_t cipherLength = sealed->size() - crypto_secretbox_NONCEBYTES;
    std::string password(cipherLength - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(password.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipherLength, nonce,
                                   key.Bytes.data()) != 0) {
        sodium_memzero(password.data(), password.size());
        return std::nullopt;
    }
    return password;
}

}  // namespace

std::string ProtectPassword(const std::string& password) {
    InitSodium();
    KeyHolder key;
    detail::LoadOrCreatePasswordKey(key.Bytes);
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                      password.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                          nonce, key.Bytes.data());
    return kSealedMarker + ToBase64(sealed);
}

UnprotectedPassword UnprotectPassword(const std::string& stored) {
    InitSodium();
    const std::string_view marker = kSealedMarker;
    if (!stored.starts_with(marker)) {
        std::optional<std::string> opened = Open(stored);
        return {opened ? std::move(*opened) : stored, false};
    }
    std::optional<std::string> opened = Open(stored.substr(marker.size()));
    if (!opened) {
        return {"", true};
    }
    return {std::move(*opened), false};
}

}  // namespace quillpost

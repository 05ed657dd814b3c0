#include <windows.h>
// windows.h first: wincrypt.h needs its types.
#include <wincrypt.h>

#include <optional>
#include <string_view>
#include <vector>

#include "settings/password_protection.h"
#include "settings/settings_store.h"

// On Windows the password is sealed with DPAPI for the current user: no key file, the system
// keeps the key with the user's logon. The sealed text is kSealedMarker followed by the Base64 of
// DPAPI's blob, so a value sealed on another platform is recognised as sealed and does not open.
namespace quillpost {
namespace {

// DPAPI's output, freed with the object; wiped first when it holds the password.
struct Blob {
    DATA_BLOB Data{0, nullptr};
    bool Secret = false;
    ~Blob() {
        if (Data.pbData != nullptr) {
            if (Secret) {
                SecureZeroMemory(Data.pbData, Data.cbData);
            }
            LocalFree(Data.pbData);
        }
    }
};

std::string ToBase64(const DATA_BLOB& blob) {
    constexpr DWORD kForm = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD size = 0;
    CryptBinaryToStringA(blob.pbData, blob.cbData, kForm, nullptr, &size);
    std::string text(size, '\0');
    CryptBinaryToStringA(blob.pbData, blob.cbData, kForm, text.data(), &size);
    text.resize(size);  // without the terminating NUL
    return text;
}

std::optional<std::vector<BYTE>> FromBase64(std::string_view text) {
    DWORD size = 0;
    const auto length = static_cast<DWORD>(text.size());
    if (text.empty() || !CryptStringToBinaryA(text.data(), length, CRYPT_STRING_BASE64, nullptr,
                                              &size, nullptr, nullptr)) {
        return std::nullopt;
    }
    std::vector<BYTE> bytes(size);
    if (!CryptStringToBinaryA(text.data(), length, CRYPT_STRING_BASE64, bytes.data(), &size,
                              nullptr, nullptr)) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

std::string ProtectPassword(const std::string& password) {
    DATA_BLOB plain{static_cast<DWORD>(password.size()),
                    reinterpret_cast<BYTE*>(const_cast<char*>(password.data()))};
    Blob sealed;
    if (!CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &sealed.Data)) {
        throw SettingsStoreError("Не удалось зашифровать пароль (DPAPI).");
    }
    return kSealedMarker + ToBase64(sealed.Data);
}

// Values were never stored unmarked on Windows: a text without the marker is a plain password.
UnprotectedPassword UnprotectPassword(const std::string& stored) {
    const std::string_view marker = kSealedMarker;
    if (!stored.starts_with(marker)) {
        return {stored, false};
    }
    std::optional<std::vector<BYTE>> bytes =
        FromBase64(std::string_view(stored).substr(marker.size()));
    if (!bytes) {
        return {"", true};
    }
    DATA_BLOB in{static_cast<DWORD>(bytes->size()), bytes->data()};
    Blob opened;
    opened.Secret = true;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &opened.Data)) {
        return {"", true};
    }
    return {std::string(reinterpret_cast<const char*>(opened.Data.pbData), opened.Data.cbData),
            false};
}

}  // namespace quillpost

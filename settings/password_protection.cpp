#include "settings/password_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/settings_store.h"
#include "settings/system_error_text.h"

namespace quillpost {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key when it goes out of scope, so it does not linger in freed memory.
struct KeyHolder {
    Key Bytes{};
    ~KeyHolder() { sodium_memzero(Bytes.data(), Bytes.size()); }
};

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw SettingsStoreError(what + " " + path + ": " + SystemErrorText(errno) + ".");
}

void InitSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw SettingsStoreError("Не удалось подготовить шифрование пароля (libsodium).");
    }
}

std::string KeyFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
           "/Kestrova";
}

std::string KeyPath() {
    return KeyFolder() + "/password.key";
}

enum class KeyFile { Missing, Loaded, Unreadable };

// Reads the key. A file that cannot be opened or has the wrong size is Unreadable rather than
// Missing, so it is never silently replaced (errno tells why when the open failed).
KeyFile ReadKey(const std::string& path, Key& key) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? KeyFile::Missing : KeyFile::Unreadable;
    }
    const ssize_t got = read(fd, key.data(), key.size());
    close(fd);
    if (got != static_cast<ssize_t>(key.size())) {
        errno = EINVAL;
        return KeyFile::Unreadable;
    }
    return KeyFile::Loaded;
}

void WriteAll(int fd, const Key& key, const std::string& path) {
    if (write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()) || fsync(fd) != 0) {
        const int saved = errno;
        close(fd);
        unlink(path.c_str());
        errno = saved;
        Fail("Не удалось записать файл ключа", path);
    }
    close(fd);
}

// Creates the folder and every missing parent, each for the user alone: on a fresh account even
// the data folder may not exist yet.
void MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            Fail("Не удалось создать папку", part);
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

// Makes a new key file. It is written under a unique name with O_EXCL and mode 0600 and then
// linked into place, so a concurrent first use never sees a half-written key: the loser of the
// race reads the winner's key.
void CreateKey(Key& key) {
    MakeFolders(KeyFolder());
    const std::string path = KeyPath();
    const std::string temporary = path + "." + std::to_string(getpid()) + ".new";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("Не удалось создать файл ключа", temporary);
    }
    randombytes_buf(key.data(), key.size());
    WriteAll(fd, key, temporary);
    const int linked = link(temporary.c_str(), path.c_str());
    const int linkError = errno;
    unlink(temporary.c_str());
    if (linked == 0) {
        return;
    }
    errno = linkError;
    if (linkError != EEXIST || ReadKey(path, key) != KeyFile::Loaded) {
        Fail("Не удалось создать файл ключа", path);
    }
}

void LoadOrCreateKey(Key& key) {
    switch (ReadKey(KeyPath(), key)) {
        case KeyFile::Loaded:
            return;
        case KeyFile::Missing:
            CreateKey(key);
            return;
        case KeyFile::Unreadable:
            Fail("Не удалось прочитать файл ключа", KeyPath());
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
    if (ReadKey(KeyPath(), key.Bytes) != KeyFile::Loaded) {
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
    LoadOrCreateKey(key.Bytes);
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

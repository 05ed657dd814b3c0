#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "settings/detail/password_key.h"
#include "settings/locked_folder.h"
#include "settings/settings_store.h"
#include "settings/store_folders.h"
#include "settings/system_error_text.h"

// The key is the file "password.key" in the user's data folder, readable by the user alone.
namespace quillpost::detail {
namespace {

constexpr char kKeyName[] = "password.key";

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw SettingsStoreError(what + " " + path + ": " + SystemErrorText(error) + ".");
}

std::string KeyPath() {
    return KeyFolder() + "/" + kKeyName;
}

void WriteKey(int fd, const PasswordKey& key, const std::string& path) {
    if (write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()) || fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        unlink(path.c_str());
        Fail("Не удалось записать файл ключа", path, error);
    }
    close(fd);
}

// Makes a new key file under the folder's lock, so concurrent first uses agree on one key: it is
// written under a temporary name with O_EXCL and mode 0600 and then linked into place, so no
// reader ever sees a half-written key. Temporary keys of makers that were killed go first.
void CreateKey(PasswordKey& key) {
    const LockedFolder folder(KeyFolder());
    folder.RemoveLeftovers(std::string(kKeyName) + ".", ".new");
    if (ReadPasswordKey(key) == KeyFile::Loaded) {
        return;
    }
    const std::string path = KeyPath();
    const std::string temporary = path + "." + std::to_string(getpid()) + ".new";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("Не удалось создать файл ключа", temporary, errno);
    }
    randombytes_buf(key.data(), key.size());
    WriteKey(fd, key, temporary);
    const int linked = link(temporary.c_str(), path.c_str());
    const int error = errno;
    unlink(temporary.c_str());
    if (linked != 0) {
        Fail("Не удалось создать файл ключа", path, error);
    }
    if (fsync(folder.Descriptor()) != 0) {
        Fail("Не удалось записать файл ключа", path, errno);
    }
}

}  // namespace

KeyFile ReadPasswordKey(PasswordKey& key) {
    const int fd = open(KeyPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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

void LoadOrCreatePasswordKey(PasswordKey& key) {
    switch (ReadPasswordKey(key)) {
        case KeyFile::Loaded:
            return;
        case KeyFile::Missing:
            CreateKey(key);
            return;
        case KeyFile::Unreadable:
            Fail("Не удалось прочитать файл ключа", KeyPath(), errno);
    }
}

}  // namespace quillpost::detail

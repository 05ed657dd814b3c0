#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "settings/locked_folder.h"
#include "settings/settings_store.h"
#include "settings/system_error_text.h"

namespace quillpost {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw SettingsStoreError(what + " " + path + ": " + SystemErrorText(error) + ".");
}

void MakeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            Fail("Не удалось создать папку", part, errno);
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

}  // namespace

LockedFolder::LockedFolder(const std::string& path) {
    MakeFolders(path);
    fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        Fail("Не удалось открыть папку", path, errno);
    }
    int locked;
    do {
        locked = flock(fd_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        close(fd_);
        Fail("Не удалось занять папку", path, error);
    }
}

LockedFolder::~LockedFolder() {
    close(fd_);  // releases the lock
}

void LockedFolder::RemoveLeftovers(const std::string& prefix, const std::string& suffix) const {
    const int listed = dup(fd_);
    DIR* folder = listed < 0 ? nullptr : fdopendir(listed);
    if (folder == nullptr) {
        if (listed >= 0) {
            close(listed);
        }
        return;
    }
    rewinddir(folder);  // the duplicate shares its position with the lock's descriptor
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
            name.ends_with(suffix)) {
            unlinkat(fd_, name.c_str(), 0);
        }
    }
    closedir(folder);
}

}  // namespace quillpost

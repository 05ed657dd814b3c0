#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "settings/detail/file_calls_linux.h"
#include "settings/locked_folder.h"
#include "settings/settings_store.h"
#include "settings/store_file.h"
#include "settings/system_error_text.h"

namespace quillpost {

detail::FileCalls& detail::StoreFileCalls() {
    static FileCalls calls{::write, ::fsync, ::rename};
    return calls;
}

namespace {

constexpr char kTemporarySuffix[] = ".new";

[[noreturn]] void FailToWrite(const std::string& path, int error) {
    throw SettingsStoreError("Не удалось записать файл настроек " + path + ": " +
                             SystemErrorText(error) + ".");
}

// The whole file, nullopt when it does not exist (a dangling link included); errno tells why
// when it exists and cannot be read.
std::optional<std::string> ReadWhole(const std::string& path, int& error) {
    error = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? 0 : errno;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            close(fd);
            return std::nullopt;
        }
    }
    close(fd);
    return bytes;
}

// Writes every byte, taking short writes in turn; the errno of the failing call otherwise.
int WriteAll(int fd, const std::string& bytes) {
    const detail::FileCalls& calls = detail::StoreFileCalls();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = calls.Write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return wrote == 0 ? ENOSPC : errno;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// Writes the bytes into the new temporary file and makes them durable; the errno of what failed.
int WriteDurably(int fd, const std::string& bytes) {
    int error = WriteAll(fd, bytes);
    if (error == 0 && detail::StoreFileCalls().Fsync(fd) != 0) {
        error = errno;
    }
    // Some file systems report a failed write only when the file is closed.
    if (close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    return error;
}

}  // namespace

StoreFile::StoreFile(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

std::optional<std::string> StoreFile::Read() const {
    int error = 0;
    return ReadWhole(Path(), error);
}

bool StoreFile::Exists() const {
    struct stat status {};
    return stat(Path().c_str(), &status) == 0;
}

void StoreFile::Update(
    const std::function<std::string(const std::optional<std::string>&)>& update) const {
    const std::string path = Path();
    const LockedFolder folder(folder_);
    folder.RemoveLeftovers(name_ + ".", kTemporarySuffix);
    // The lock file of the settings library that earlier versions used; nothing here takes it.
    unlinkat(folder.Descriptor(), (name_ + ".lock").c_str(), 0);

    int error = 0;
    const std::optional<std::string> old = ReadWhole(path, error);
    // The old values cannot be kept when they cannot be read: nothing is written.
    if (error != 0) {
        FailToWrite(path, error);
    }
    const std::string bytes = update(old);

    const std::string temporary = path + "." + std::to_string(getpid()) + kTemporarySuffix;
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        FailToWrite(path, errno);
    }
    error = WriteDurably(fd, bytes);
    if (error == 0 && detail::StoreFileCalls().Rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        FailToWrite(path, error);
    }
    // Makes the rename survive a crash. Should that fail, the new file is in place all the same
    // and read by every program, and after a crash the old one, whole, would be back: telling
    // the user the save failed would be the one untrue outcome.
    detail::StoreFileCalls().Fsync(folder.Descriptor());
}

}  // namespace quillpost

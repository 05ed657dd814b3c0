#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sent_folder/sent_folder.h"
#include "sent_folder/sent_folder_p.h"

namespace quillpost {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
    detail::FailSaving(what, path, std::strerror(errno));
}

// Writes all the bytes, as many calls as the kernel needs.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::filesystem::path DefaultSentFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base =
        data != nullptr && data[0] == '/'
            ? std::filesystem::path(data)
            : std::filesystem::path(home != nullptr ? home : "") / ".local" / "share";
    return base / "Kestrova" / "Отправленные";
}

namespace detail {

const char kInfoSeparator = ':';

void MakePrivateFolder(const std::filesystem::path& folder) {
    // Every missing parent too, each for the user alone: on a fresh account even the data folder
    // may not exist yet.
    std::filesystem::path part;
    for (const std::filesystem::path& name : folder) {
        part /= name;
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            Fail("не удалось создать папку", part);
        }
    }
}

std::string HostName() {
    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    return host;
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(getpid());
}

void WriteNewFile(const std::filesystem::path& path, std::string_view head, const Bytes& body) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("не удалось создать файл", path);
    }
    if (!WriteAll(fd, head.data(), head.size()) ||
        !WriteAll(fd, reinterpret_cast<const char*>(body.data()), body.size()) || fsync(fd) != 0) {
        const int saved = errno;
        close(fd);
        unlink(path.c_str());
        errno = saved;
        Fail("не удалось записать файл", path);
    }
    close(fd);
}

void MoveInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (rename(from.c_str(), to.c_str()) != 0) {
        const int saved = errno;
        unlink(from.c_str());
        errno = saved;
        Fail("не удалось перенести файл в", to);
    }
}

}  // namespace detail
}  // namespace quillpost

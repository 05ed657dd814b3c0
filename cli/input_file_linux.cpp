#include "cli/input_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/system_error_text.h"

namespace quillpost {

std::FILE* OpenInputFile(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}

// O_NONBLOCK keeps a named pipe from blocking the open.
FileCheck CheckRegularFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return FileCheck::Unreadable;
    }
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    return regular ? FileCheck::Regular : FileCheck::NotRegular;
}

std::string LastFileErrorText() {
    return SystemErrorText(errno);
}

}  // namespace quillpost

#include "message/attachment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "message/attachment_error.h"

namespace quillpost {

AttachmentFile::AttachmentFile(std::string path) : path_(std::move(path)) {
    // O_NONBLOCK keeps a named pipe from blocking the open; only regular files pass the check.
    handle_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (handle_ < 0 || fstat(handle_, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (handle_ >= 0) {
            close(handle_);
        }
        throw AttachmentError(path_);
    }
    size_ = static_cast<std::size_t>(status.st_size);
}

AttachmentFile::~AttachmentFile() {
    if (handle_ >= 0) {
        close(handle_);
    }
}

AttachmentFile::AttachmentFile(AttachmentFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_), size_(other.size_) {
    other.handle_ = -1;
}

void AttachmentFile::ReadAt(std::size_t offset, std::span<uint8_t> into) const {
    std::size_t filled = 0;
    while (filled < into.size()) {
        const ssize_t got = pread(handle_, into.data() + filled, into.size() - filled,
                                  static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw AttachmentError(path_);
        }
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace quillpost

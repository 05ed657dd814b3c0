#include "message/attachment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "message/attachment_error.h"

namespace quillpost {

AttachmentFile::AttachmentFile(std::string path) : path_(std::move(path)) {
    // O_NONBLOCK keeps a named pipe from blocking the open; only regular files pass the check.
    descriptor_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (descriptor_ < 0 || fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
        throw AttachmentError(path_);
    }
    size_ = static_cast<std::size_t>(status.st_size);
}

AttachmentFile::~AttachmentFile() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

AttachmentFile::AttachmentFile(AttachmentFile&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(other.descriptor_), size_(other.size_) {
    other.descriptor_ = -1;
}

std::string AttachmentFile::Name() const {
    return std::filesystem::path(path_).filename().string();
}

void AttachmentFile::ReadAt(std::size_t offset, std::span<uint8_t> into) const {
    std::size_t filled = 0;
    while (filled < into.size()) {
        const ssize_t got = pread(descriptor_, into.data() + filled, into.size() - filled,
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

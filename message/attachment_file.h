#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quillpost {

// A regular file opened for reading as raw bytes; opening never creates it. Its size is taken
// when it is opened, and that many bytes are what ReadAt reads, however the file changes.
class AttachmentFile {
  public:
    // Throws AttachmentError when path names no regular file that can be opened for reading.
    explicit AttachmentFile(std::string path);
    ~AttachmentFile();

    AttachmentFile(AttachmentFile&& other) noexcept;
    AttachmentFile& operator=(AttachmentFile&&) = delete;
    AttachmentFile(const AttachmentFile&) = delete;
    AttachmentFile& operator=(const AttachmentFile&) = delete;

    const std::string& Path() const { return path_; }
    std::size_t Size() const { return size_; }

    // The name part of the path: the file's name without its folder.
    std::string Name() const;

    // Fills into with the file's bytes from offset on; may be called from several threads at
    // once. Throws AttachmentError when a read fails or the file ends early.
    void ReadAt(std::size_t offset, std::span<uint8_t> into) const;

  private:
    std::string path_;
    // A file descriptor, or a Windows HANDLE (whose invalid value is -1 too).
    std::intptr_t handle_ = -1;
    std::size_t size_ = 0;
};

}  // namespace quillpost

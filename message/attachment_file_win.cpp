#include "message/attachment_file.h"

#include <windows.h>

#include <algorithm>

#include "common/utf16_win.h"
#include "message/attachment_error.h"

namespace quillpost {
namespace {

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

// The path is UTF-8: the file is opened by its UTF-16 name, so any name the system allows opens.
// Others may go on writing the file; only regular files pass the check.
AttachmentFile::AttachmentFile(std::string path) : path_(std::move(path)) {
    const HANDLE file = CreateFileW(Utf16FromUtf8(path_).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file, &size)) {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        throw AttachmentError(path_);
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_ = static_cast<std::size_t>(size.QuadPart);
}

AttachmentFile::~AttachmentFile() {
    if (Handle(handle_) != INVALID_HANDLE_VALUE) {
        CloseHandle(Handle(handle_));
    }
}

AttachmentFile::AttachmentFile(AttachmentFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_), size_(other.size_) {
    other.handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

// Every read names its own offset, so reads from several threads never depend on the file pointer.
void AttachmentFile::ReadAt(std::size_t offset, std::span<uint8_t> into) const {
    std::size_t filled = 0;
    while (filled < into.size()) {
        const std::size_t at = offset + filled;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(at) >> 32);
        const auto wanted =
            static_cast<DWORD>(std::min<std::size_t>(into.size() - filled, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(Handle(handle_), into.data() + filled, wanted, &got, &position) || got == 0) {
            throw AttachmentError(path_);
        }
        filled += got;
    }
}

}  // namespace quillpost

#include "message/attachment_file.h"

#include <filesystem>

namespace quillpost {

// The path is UTF-8 on every platform; on Windows either slash ends the folder.
std::string AttachmentFile::Name() const {
    const std::u8string name =
        std::filesystem::path(std::u8string(path_.begin(), path_.end())).filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace quillpost

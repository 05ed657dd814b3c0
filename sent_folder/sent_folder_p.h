#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/bytes.h"

// The file system calls of the sent folder, one file for each platform. Each throws
// SentFolderError naming the path and the system's reason.
namespace quillpost::detail {

// Creates the folder for the user alone when missing; an existing one is left as it is.
void MakePrivateFolder(const std::filesystem::path& folder);

// A name no other letter of this or another process has (Maildir: time, process, random, host).
std::string UniqueName();

// Creates the file, which must not exist, for the user alone, and writes head then body to it and
// to the disk.
void WriteNewFile(const std::filesystem::path& path, std::string_view head, const Bytes& body);

// Moves the file to its new name in one step.
void MoveInto(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillpost::detail

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/bytes.h"

// The file system calls of the sent folder, one file for each platform. Each throws
// SentFolderError naming the path and the system's reason.
namespace quillpost::detail {

// What parts a letter's unique name from its flags: ':' where file names may hold it.
extern const char kInfoSeparator;

// The error for what failed at path, with the system's reason.
[[noreturn]] void FailSaving(const std::string& what, const std::filesystem::path& path,
                             const std::string& reason);

// Creates the folder for the user alone when missing; an existing one is left as it is.
void MakePrivateFolder(const std::filesystem::path& folder);

// The machine's name and the running process's number, for the letters' unique names.
std::string HostName();
unsigned long ProcessId();

// Creates the file, which must not exist, for the user alone, and writes head then body to it and
// to the disk.
void WriteNewFile(const std::filesystem::path& path, std::string_view head, const Bytes& body);

// Moves the file to its new name in one step.
void MoveInto(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillpost::detail

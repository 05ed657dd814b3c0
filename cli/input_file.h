#pragma once

#include <cstdio>
#include <string>

// Opening the files the command line names, by their UTF-8 paths.
namespace quillpost {

// Opens the file for reading bytes; nullptr, with errno set, when it cannot.
std::FILE* OpenInputFile(const std::string& path);

enum class FileCheck { Regular, NotRegular, Unreadable };

// Whether path names a regular file that opens for reading; Unreadable leaves errno set. Opening
// a named pipe does not wait for a writer.
FileCheck CheckRegularFile(const std::string& path);

}  // namespace quillpost

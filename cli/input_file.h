#pragma once

#include <cstdio>
#include <string>

// Opening the files the command line names, by their UTF-8 paths.
namespace quillpost {

// Opens the file for reading bytes; nullptr when it cannot.
std::FILE* OpenInputFile(const std::string& path);

enum class FileCheck { Regular, NotRegular, Unreadable };

// Whether path names a regular file that opens for reading. Opening a named pipe does not wait for
// a writer.
FileCheck CheckRegularFile(const std::string& path);

// Why the last open or read of the calls above failed, in Russian.
std::string LastFileErrorText();

}  // namespace quillpost

#pragma once

#include <sys/types.h>

#include <cstddef>

namespace quillpost::detail {

// The system calls through which a StoreFile save writes and replaces its file. Tests swap one
// for a call that fails, to see what a full disk or a failing device does to a save.
struct FileCalls {
    ssize_t (*Write)(int fd, const void* bytes, std::size_t size);
    int (*Fsync)(int fd);
    int (*Rename)(const char* from, const char* to);
};

// The calls in use; the real ones unless a test changed them.
FileCalls& StoreFileCalls();

}  // namespace quillpost::detail

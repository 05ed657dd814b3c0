#pragma once

#include <cstddef>

// How much quillpost-send reads of the files the command line names, so that an endless input
// (/dev/zero, a pipe that never ends) ends the command with a text instead of exhausting memory.
namespace quillpost {

// The password is the first line of --password-file, at most this many bytes without its end.
inline constexpr std::size_t kPasswordLineLimit = 4096;
// --body-file is read whole, at most this many bytes.
inline constexpr std::size_t kBodyFileLimit = std::size_t{64} << 20;

}  // namespace quillpost

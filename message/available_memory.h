#pragma once

#include <cstdint>
#include <optional>

namespace quillpost {

// The memory the machine can give a process now without swapping, in bytes; nullopt when the
// platform does not say.
std::optional<std::uint64_t> AvailableMemory();

}  // namespace quillpost

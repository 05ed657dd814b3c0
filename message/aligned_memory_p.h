#pragma once

#include <cstddef>

namespace quillpost {

// size bytes starting on a multiple of alignment (a power of two), or nullptr when the memory
// cannot be had; size is a multiple of alignment. Given back only with FreeAligned.
void* AllocateAligned(std::size_t alignment, std::size_t size);
void FreeAligned(void* memory);

}  // namespace quillpost

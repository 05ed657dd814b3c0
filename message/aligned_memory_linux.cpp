#include "message/aligned_memory_p.h"

#include <cstdlib>

namespace quillpost {

void* AllocateAligned(std::size_t alignment, std::size_t size) {
    return std::aligned_alloc(alignment, size);
}

void FreeAligned(void* memory) {
    std::free(memory);
}

}  // namespace quillpost

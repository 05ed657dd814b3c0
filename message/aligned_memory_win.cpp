#include "message/aligned_memory_p.h"

#include <malloc.h>

namespace quillpost {

// The C runtime has no aligned_alloc: its aligned blocks come from _aligned_malloc.
void* AllocateAligned(std::size_t alignment, std::size_t size) {
    return _aligned_malloc(size, alignment);
}

void FreeAligned(void* memory) {
    _aligned_free(memory);
}

}  // namespace quillpost

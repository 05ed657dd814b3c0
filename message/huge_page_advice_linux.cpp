#include "message/huge_page_advice.h"

#include <sys/mman.h>

#include <cstdint>

namespace quillpost {

void AdviseHugePages(void* buffer, std::size_t size) {
    constexpr std::uintptr_t kHugePage = 2 << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (first < end) {
        // Refusal is harmless: the buffer then keeps its ordinary pages.
        (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
}

}  // namespace quillpost

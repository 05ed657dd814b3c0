#include "socket_control/page_release_p.h"

#include <windows.h>

namespace quillpost {

std::size_t ReleasePages(uint8_t* begin, uint8_t* end) {
    static const auto kPage = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<uintptr_t>(info.dwPageSize);
    }();
    // Rounding inwards keeps the allocator's own bookkeeping, just before the bytes, untouched.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~(kPage - 1);
    if (last <= first) {
        return 0;
    }
    // MEM_RESET lets the system drop the pages instead of paging them out; a failure leaves
    // them in place, which is harmless.
    VirtualAlloc(reinterpret_cast<void*>(first), last - first, MEM_RESET, PAGE_READWRITE);
    return last - reinterpret_cast<uintptr_t>(begin);
}

}  // namespace quillpost

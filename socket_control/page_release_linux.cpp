#include "socket_control/page_release_p.h"

#include <sys/mman.h>
#include <unistd.h>

namespace quillpost {

std::size_t ReleasePages(uint8_t* begin, uint8_t* end) {
    static const auto kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounding inwards keeps the allocator's own bookkeeping, just before the bytes, untouched.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~(kPage - 1);
    if (last <= first) {
        return 0;
    }
    // MADV_DONTNEED only drops the pages; a failure leaves them in place, which is harmless.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    return last - reinterpret_cast<uintptr_t>(begin);
}

}  // namespace quillpost

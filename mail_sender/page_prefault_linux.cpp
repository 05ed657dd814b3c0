#include "mail_sender/page_prefault.h"

#include <sys/mman.h>

#include <cstdint>

namespace quillpost {

void PrefaultPages(void* buffer, std::size_t size) {
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer) & ~(kPage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(buffer) + size;
    // Refusal (a kernel before 5.14) is harmless: the pages then fault in when written. A page
    // already in use is left as it is.
    (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

}  // namespace quillpost

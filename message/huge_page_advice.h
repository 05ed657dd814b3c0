#pragma once

#include <cstddef>

namespace quillpost {

// Asks the kernel to back the untouched buffer with huge pages where it can, so that writing it
// front to back takes one page fault per huge page instead of one per 4 KiB. A hint only: a
// buffer too small for a huge page, or a kernel that refuses, leaves everything as it was.
void AdviseHugePages(void* buffer, std::size_t size);

}  // namespace quillpost

#pragma once

#include <cstddef>

namespace quillpost {

// Has the kernel map and clear the pages of an untouched part of a buffer now, from the calling
// thread, instead of one fault at a time when it is first written; several threads can so share
// the clearing of a large buffer. A hint only: a kernel without it leaves the pages to their
// faults. The bytes stay as they were.
void PrefaultPages(void* buffer, std::size_t size);

}  // namespace quillpost

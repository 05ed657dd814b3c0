#pragma once

#include <cstddef>

namespace quillpost {

// Has the kernel map and clear the pages of an untouched part of a buffer now, in one call,
// instead of one fault at a time when it is first written. A hint only: a kernel without it
// leaves the pages to their faults. The bytes stay as they were.
void PrefaultPages(void* buffer, std::size_t size);

}  // namespace quillpost

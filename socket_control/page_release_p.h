#pragma once

#include <cstddef>
#include <cstdint>

namespace quillpost {

// Gives the memory of the whole pages within [begin, end) back to the system; the bytes there
// must never be read again. Returns how far from begin the released pages reach (0 when the range
// holds no whole page), so that the next call can start there.
std::size_t ReleasePages(uint8_t* begin, uint8_t* end);

}  // namespace quillpost

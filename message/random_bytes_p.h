#pragma once

#include <cstdint>
#include <span>

namespace quillpost {

// Fills bytes from the system's random source. Throws MessageError when the source cannot be
// read.
void FillRandom(std::span<uint8_t> bytes);

}  // namespace quillpost

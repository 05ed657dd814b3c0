#pragma once

#include <array>

namespace quillpost {

// The characters of the 256 bytes of windows-1251, from the system's conversion; the one
// undefined byte (0x98) stands for the C1 control of the same value. Throws std::runtime_error
// when the system cannot convert from windows-1251.
std::array<char32_t, 256> Windows1251Characters();

}  // namespace quillpost

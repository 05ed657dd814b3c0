#pragma once

#include <cstddef>
#include <string>

namespace quillpost {

// 2 * byteCount lowercase hexadecimal digits of bytes from the kernel's random source, for values
// that must differ between messages and be guessed by nobody. Throws MessageError when the source
// cannot be read, so that no message goes out with a guessable boundary.
std::string RandomHex(std::size_t byteCount);

}  // namespace quillpost

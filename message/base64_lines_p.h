#pragma once

#include <cstddef>
#include <cstdint>

// The encoders of whole Base64 lines behind EncodeBase64LinesInto; each writes `lines` lines of 76
// codes and CR LF for lines * 57 input bytes, reading no byte outside them.
namespace quillpost::detail {

void EncodeBase64LinesScalar(const uint8_t* in, std::size_t lines, uint8_t* out);

#if defined(__x86_64__)
// Needs a processor with AVX2.
void EncodeBase64LinesAvx2(const uint8_t* in, std::size_t lines, uint8_t* out);
#endif

// Whether EncodeBase64LinesInto uses EncodeBase64LinesAvx2 on this processor.
bool UsesAvx2Lines();

}  // namespace quillpost::detail

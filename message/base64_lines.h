#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Base64 body lines as the composer writes attachments: 57 bytes become 76 codes and CR LF
// (RFC 2045 section 6.8), exactly as WrapLines(EncodeBase64(input)) gives them.
namespace quillpost {

// A whole line: 76 codes and CR LF.
inline constexpr std::size_t kBase64WrappedLineSize = 78;

// Writes the lines of input to out and returns where they end: input.size() / 57 whole lines,
// then the codes of the bytes left over, ended by CR LF when they fill a line (55 or 56 bytes).
// Whole lines go through the vector unit where the processor has one that helps (chosen once, at
// run time), else through the scalar encoder of EncodeBase64Into; the bytes are the same.
uint8_t* EncodeBase64LinesInto(std::span<const uint8_t> input, uint8_t* out);

}  // namespace quillpost

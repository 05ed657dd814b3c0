#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytes.h"

// Text in every interface is UTF-8. Where text becomes bytes (the wire, Base64 input, host names)
// it goes through the system's 8-bit code page, windows-1251, one byte per character; bytes come
// back the same way. Every byte value round-trips: the one byte windows-1251 leaves undefined
// (0x98) maps to U+0098 and back, so received bytes read as text and sent again are unchanged.
namespace quillpost {

// The UTF-8 text as code-page bytes; a character the code page cannot show becomes "?", and so
// does each byte of a sequence that NextCodePoint (common/utf8.h) finds malformed.
std::string ToAnsi(std::string_view text);

// Appends ToAnsi(text) to out without a temporary copy.
void AppendAnsi(std::string& out, std::string_view text);
void AppendAnsi(Bytes& out, std::string_view text);

// The code-page bytes as UTF-8 text.
std::string FromAnsi(std::string_view bytes);

// The number of code-page bytes ToAnsi(text) gives, which is its length in characters.
std::size_t AnsiLength(std::string_view text);

}  // namespace quillpost

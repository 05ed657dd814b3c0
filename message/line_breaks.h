#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/typed_value.h"

// Line breaks of texts and byte arrays. Lengths of texts count code-page bytes (characters).
namespace quillpost {

// The text with CR LF after every 76th character; a text whose length is a multiple of 76 ends
// with CR LF, and one shorter than 76 characters comes back unchanged.
std::string WrapLines(const std::string& text);

// The input with CR LF after every complete group of lineLength bytes; nothing follows an
// incomplete last group. Throws std::invalid_argument when lineLength is below 1.
Bytes InsertLineBreaks(int32_t lineLength, std::span<const uint8_t> input);

// The input with every CR LF pair removed; a lone CR or a lone LF stays.
Bytes RemoveLineBreaks(std::span<const uint8_t> input);

// The text with every line break (CR LF, a lone LF or a lone CR) written as CR LF. Works on
// UTF-8 and on code-page bytes alike: CR and LF are never part of another character.
std::string WithCrLf(std::string_view text);

}  // namespace quillpost

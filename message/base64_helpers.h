#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "common/typed_value.h"
#include "message/base64.h"

// The Base64 routines the component keeps beside its encoder that neither program calls: the
// decoder, the file encoder that gives one long line, and the byte-array line-break helpers. The
// composer writes attachments through ParallelAttachmentEncoder instead, which gives the bytes of
// WrapLines(EncodeFileBase64(path)); the tests hold the two to that.
namespace quillpost {

// What a character stands for in Base64Values: 64 marks "=" padding, 255 no Base64 character.
inline constexpr uint8_t kBase64Padding = 64;
inline constexpr uint8_t kNotBase64 = 255;

// The 6-bit value of each character code from 0 to 233, kBase64Padding for "=" and kNotBase64
// for every other code. Codes from 234 to 255 have no entry; Base64Value gives them kNotBase64.
inline constexpr std::array<uint8_t, 234> Base64Values = [] {
    std::array<uint8_t, 234> values{};
    values.fill(kNotBase64);
    for (int value = 0; value < 64; ++value) {
        values[Base64Alphabet[value]] = static_cast<uint8_t>(value);
    }
    values['='] = kBase64Padding;
    return values;
}();

inline constexpr uint8_t Base64Value(uint8_t code) {
    return code < Base64Values.size() ? Base64Values[code] : kNotBase64;
}

// The decoded bytes of Base64 codes without line breaks: 3 bytes for each group of 4, less one
// for each "=" at the end. Nothing is validated: a code that is no Base64 character takes part
// in the bit operations with the value 255, a group with "=" ends the decoding, and an input
// whose length is no multiple of 4 has its incomplete last group ignored.
Bytes DecodeBase64(std::span<const uint8_t> input);

// The Base64 text of the whole file at path, in one line. Throws AttachmentError when the file
// cannot be opened or read; never creates it.
std::string EncodeFileBase64(const std::string& path);

// The text with CR LF after every 76th character; a text whose length is a multiple of 76 ends
// with CR LF, and one shorter than 76 characters comes back unchanged. Lengths count code-page
// bytes (characters).
std::string WrapLines(const std::string& text);

// The input with CR LF after every complete group of lineLength bytes; nothing follows an
// incomplete last group. Throws std::invalid_argument when lineLength is below 1.
Bytes InsertLineBreaks(int32_t lineLength, std::span<const uint8_t> input);

// The input with every CR LF pair removed; a lone CR or a lone LF stays.
Bytes RemoveLineBreaks(std::span<const uint8_t> input);

}  // namespace quillpost

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/typed_value.h"

// Base64 of RFC 2045 section 6.8 (the same alphabet and padding as RFC 4648 section 4), over
// byte arrays of character codes. Text becomes bytes through the system's 8-bit code page.
namespace quillpost {

// The 64 characters, by 6-bit value.
inline constexpr std::array<uint8_t, 64> Base64Alphabet = [] {
    std::array<uint8_t, 64> alphabet{};
    for (int value = 0; value < 64; ++value) {
        alphabet[value] = value < 26    ? 'A' + value
                          : value < 52  ? 'a' + (value - 26)
                          : value < 62  ? '0' + (value - 52)
                          : value == 62 ? '+'
                                        : '/';
    }
    return alphabet;
}();

// Base64 lines of a message body carry 76 codes (RFC 2045 section 6.8), which encode 57 bytes.
inline constexpr std::size_t kBase64LineLength = 76;
inline constexpr std::size_t kBase64LineBytes = 57;

// Files are read in blocks of whole lines, so that every block encodes and wraps on its own.
inline constexpr std::size_t kBase64FileBlockSize = 4096 * kBase64LineBytes;

// The number of codes EncodeBase64 gives for `length` bytes: 4 for every started group of 3.
constexpr std::size_t EncodedBase64Length(std::size_t length) {
    return (length + 2) / 3 * 4;
}

// Writes the EncodedBase64Length(input.size()) codes of input to out, "=" filling the last group.
void EncodeBase64Into(std::span<const uint8_t> input, uint8_t* out);

// The Base64 codes of input, without line breaks; empty for empty input.
Bytes EncodeBase64(std::span<const uint8_t> input);

// The length of `length` bytes encoded with CR LF after every 76th code, as attachments go out.
constexpr std::size_t WrappedBase64Length(std::size_t length) {
    const std::size_t codes = EncodedBase64Length(length);
    return codes + 2 * (codes / kBase64LineLength);
}

// The text in the system's 8-bit code page, one byte per character.
Bytes StringToBytes(const std::string& text);

}  // namespace quillpost

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 as RFC 3629 section 4 defines it: the shortest form of each character, no surrogate halves
// (U+D800 to U+DFFF), nothing above U+10FFFF. Every conversion of a UTF-8 text reads it through
// NextCodePoint, so that all of them agree on which bytes are malformed.
namespace quillpost {
namespace detail {

// What a lead byte starts: the sequence's length and the range of its second byte. The ranges
// leave out the overlong forms (after E0 and F0), the surrogates (after ED) and what lies above
// U+10FFFF (after F4); C0, C1 and F5 to FF start nothing (length 0).
struct LeadByte {
    std::size_t Length;
    uint8_t Low;
    uint8_t High;
};

constexpr LeadByte Utf8Lead(uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return {3, byte == 0xE0 ? uint8_t{0xA0} : uint8_t{0x80},
                byte == 0xED ? uint8_t{0x9F} : uint8_t{0xBF}};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return {4, byte == 0xF0 ? uint8_t{0x90} : uint8_t{0x80},
                byte == 0xF4 ? uint8_t{0x8F} : uint8_t{0xBF}};
    }
    return {0, 0, 0};
}

}  // namespace detail

// Whether every byte of the text is ASCII.
bool IsAscii(std::string_view text);

// Whether the byte continues a sequence (10xxxxxx): a well-formed text may be cut before any
// other byte.
constexpr bool IsContinuationByte(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The character that starts at text[i] (i < text.size()), with i moved past it; nullopt when no
// well-formed sequence starts there, with i moved past that one byte only. Each byte of a
// malformed or truncated sequence is therefore a unit of its own, and a caller that replaces
// such units replaces every byte. Inline, since it runs once a character of every converted text.
inline std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[i + k]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    const detail::LeadByte form = detail::Utf8Lead(lead);
    if (form.Length == 0 || text.size() - i < form.Length || byte(1) < form.Low ||
        byte(1) > form.High) {
        ++i;
        return std::nullopt;
    }
    char32_t cp = lead & (0x7F >> form.Length);
    for (std::size_t k = 1; k < form.Length; ++k) {
        if (!IsContinuationByte(byte(k))) {
            ++i;
            return std::nullopt;
        }
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    i += form.Length;
    return cp;
}

// The code points of the text, or nullopt when any of its sequences is malformed.
std::optional<std::u32string> CodePoints(std::string_view text);

// Appends the UTF-8 form of a code point that is no surrogate and at most U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace quillpost

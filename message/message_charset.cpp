#include "message/message_charset.h"

#include <algorithm>

#include "common/ansi_text.h"

namespace quillpost {
namespace {

constexpr char kReplacement = '?';

// The length of the well-formed UTF-8 sequence at text[i] (RFC 3629 section 4: no overlong
// form, no surrogate, nothing beyond U+10FFFF), 0 when it is malformed.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// The text with each byte of a malformed sequence replaced, as ToAnsi replaces it.
std::string WellFormedUtf8(std::string_view text) {
    if (IsAscii(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            out.push_back(kReplacement);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace

bool IsAscii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool FitsWindows1251(std::string_view text) {
    if (IsAscii(text)) {
        return true;
    }
    // A character the code page lacks comes back as "?", which no replaced byte can be mistaken
    // for: the well-formed text holds "?" only where it had one.
    const std::string wellFormed = WellFormedUtf8(text);
    return FromAnsi(ToAnsi(wellFormed)) == wellFormed;
}

std::string_view CharsetLabel(MessageCharset charset) {
    return charset == MessageCharset::Utf8 ? "utf-8" : "windows-1251";
}

std::string InCharset(std::string_view text, MessageCharset charset) {
    return charset == MessageCharset::Utf8 ? WellFormedUtf8(text) : ToAnsi(text);
}

}  // namespace quillpost

#include "message/message_charset.h"

#include "common/ansi_text.h"
#include "common/utf8.h"

namespace quillpost {
namespace {

constexpr char kReplacement = '?';

// The text with each byte of a malformed sequence replaced, as ToAnsi replaces it.
std::string WellFormedUtf8(std::string_view text) {
    if (IsAscii(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        if (NextCodePoint(text, i)) {
            out.append(text.substr(start, i - start));
        } else {
            out.push_back(kReplacement);
        }
    }
    return out;
}

}  // namespace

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

// The windows-1251 text layer: bytes read as text come back byte for byte, text of any bytes
// (malformed UTF-8 included) becomes one code-page byte a character, and no line break appears in
// the bytes that was not in the text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ansi_text.h"
#include "common/utf8.h"
#include "fuzz/fuzz_check.h"

using namespace quillpost;
using fuzz::Require;

namespace {

// Whether the text is well-formed UTF-8 (RFC 3629: shortest forms, no surrogates, up to U+10FFFF).
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        constexpr std::size_t kBad = 9;
        const std::size_t extra = lead < 0x80   ? 0
                                  : lead < 0xC2 ? kBad
                                  : lead < 0xE0 ? 1
                                  : lead < 0xF0 ? 2
                                  : lead < 0xF5 ? 3
                                                : kBad;
        if (extra == kBad || i + extra >= text.size()) {
            return false;
        }
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::size_t Count(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input as received bytes.
    const std::string text = FromAnsi(input);
    Require(IsUtf8(text), "bytes read as text are well-formed UTF-8");
    Require(AnsiLength(text) == input.size(), "one character a byte");
    Require(ToAnsi(text) == input, "every byte value round-trips");
    Require(text.size() <= 3 * input.size(), "at most 3 UTF-8 bytes a byte");

    // The input as text the user typed.
    Require(CodePoints(input).has_value() == IsUtf8(input),
            "the decoder takes exactly the well-formed UTF-8");
    const std::string bytes = ToAnsi(input);
    Require(bytes.size() == AnsiLength(input), "AnsiLength counts what ToAnsi gives");
    Require(bytes.size() <= input.size(), "never more bytes than the UTF-8 text");
    Require(Count(bytes, '\n') == Count(input, '\n') && Count(bytes, '\r') == Count(input, '\r') &&
                Count(bytes, '\0') == Count(input, '\0'),
            "line breaks and NUL come only from the same characters in the text");
    Require(ToAnsi(FromAnsi(bytes)) == bytes, "what the code page shows stays as it is");
    if (IsUtf8(input) && bytes.find('?') == std::string::npos) {
        Require(FromAnsi(bytes) == input, "text the code page can show comes back unchanged");
    }
    std::string appended = "x";
    AppendAnsi(appended, input);
    Bytes appendedBytes;
    AppendAnsi(appendedBytes, input);
    Require(
        appended == "x" + bytes && std::string(appendedBytes.begin(), appendedBytes.end()) == bytes,
        "appending gives what ToAnsi gives");
    return 0;
}

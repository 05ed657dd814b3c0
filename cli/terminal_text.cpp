#include "cli/terminal_text.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "common/utf8.h"

namespace quillpost {
namespace {

struct CodePointRange {
    char32_t First;
    char32_t Last;
};

// Unicode 15.0's format characters (general category Cf).
constexpr CodePointRange kFormatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsFormatCharacter(char32_t cp) {
    const auto* range =
        std::lower_bound(std::begin(kFormatCharacters), std::end(kFormatCharacters), cp,
                         [](const CodePointRange& r, char32_t c) { return r.Last < c; });
    return range != std::end(kFormatCharacters) && range->First <= cp;
}

// Whether a terminal could obey the character or show it other than as itself.
bool IsReplaced(char32_t cp) {
    return (cp < 0x20 && cp != '\n' && cp != '\t') || (cp >= 0x7F && cp <= 0x9F) ||
           IsFormatCharacter(cp);
}

}  // namespace

std::string TerminalText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;  // the LF that follows ends the line
            continue;
        }
        const std::size_t start = i;
        const std::optional<char32_t> cp = NextCodePoint(text, i);
        if (cp && IsReplaced(*cp)) {
            shown += '?';
        } else {
            shown.append(text.substr(start, i - start));
        }
    }
    return shown;
}

}  // namespace quillpost

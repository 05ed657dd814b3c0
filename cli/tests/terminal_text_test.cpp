#include "cli/terminal_text.h"

#include <gtest/gtest.h>

namespace quillpost {
namespace {

TEST(TerminalTextTest, ReplacesWhatATerminalWouldObeyOrHide) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"554 no\r\nmore\n\tend", "554 no\nmore\n\tend"},
        {"554 \x1b[2J\rnot\x7f\x07", "554 ?[2J?not??"},
        {"554 \xc2\x9b"
         "31m \xc2\x85",
         "554 ?31m ?"},
        // Bidi controls: "txt.exe" shown as "exe.txt" by U+202E, isolates and marks.
        {"554 \u202etxt.exe \u202a\u202b\u202c\u202d", "554 ?txt.exe ????"},
        {"554 \u2066a\u2067b\u2068c\u2069 \u200e\u200f\u061c", "554 ?a?b?c? ???"},
        // Zero-width and invisible characters that would hide or join text.
        {"554 a\u200bb\u200cc\u200dd \ufeff\u2060\u00ad", "554 a?b?c?d ???"},
        {"554 \u0600\u06dd\u070f\u180e\ufff9\U000110bd\U0001d173\U000e0001\U000e007f",
         "554 ?????????"},
        // Printable characters next to those ranges stay.
        {"554 Ошибка: ‐ — \u2010\u2030\u2070 \U0001f600 \u00ac\u00ae",
         "554 Ошибка: ‐ — \u2010\u2030\u2070 \U0001f600 \u00ac\u00ae"},
        // Bytes that are not UTF-8 are not read as characters.
        {"554 \xe2\x80 \xad \xff", "554 \xe2\x80 \xad \xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalText(c.text), c.shown) << c.text;
    }
}

}  // namespace
}  // namespace quillpost

#include "message/message_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ansi_text.h"

namespace quillpost {
namespace {

TEST(MessageCharsetTest, TellsTextsWindows1251CanHoldFromOthers) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"ASCII only ?", true},
        {"Привет, Ёжик", true},
        {"€ № «» — ™", true},        // all in windows-1251
        {"\xC2\x98", true},          // U+0098 stands for the byte the code page leaves undefined
        {"caf\xFF \xC0\x8A", true},  // malformed: "?" in either character set
        {"Résumé", false},
        {"Ω", false},
        {"日本語", false},
        {"😀", false},
    };
    for (const auto& [text, fits] : cases) {
        EXPECT_EQ(FitsWindows1251(text), fits) << text;
    }
}

TEST(MessageCharsetTest, TextBecomesTheCharsetsBytesWithMalformedBytesAsQuestionMarks) {
    using Charset = MessageCharset;
    struct Case {
        std::string text;
        Charset charset;
        std::string bytes;
    };
    const Case cases[] = {
        {"Привет", Charset::Windows1251, "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"Привет Ω 😀", Charset::Utf8, "Привет Ω 😀"},
        {"a\xFF"
         "b",
         Charset::Utf8, "a?b"},
        {"\xC0\xAF", Charset::Utf8, "??"},            // overlong "/"
        {"\xED\xA0\x80", Charset::Utf8, "???"},       // a surrogate
        {"\xF4\x90\x80\x80", Charset::Utf8, "????"},  // beyond U+10FFFF
        {"\xE6\x97", Charset::Utf8, "??"},            // cut short
        {"a\xFF"
         "b",
         Charset::Windows1251, "a?b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InCharset(c.text, c.charset), c.bytes) << c.text;
    }
    EXPECT_EQ(CharsetLabel(Charset::Windows1251), "windows-1251");
    EXPECT_EQ(CharsetLabel(Charset::Utf8), "utf-8");
}

// One text goes both ways (FitsWindows1251 reads it in UTF-8 before the code page does), so the
// two must replace the same bytes: each byte of a malformed sequence, the well-formed characters
// on either side of the edges kept whole.
TEST(MessageCharsetTest, CodePageAndUtf8ReplaceTheSameMalformedBytes) {
    struct Case {
        std::string text;
        std::string ansi;  // ToAnsi, and the text in windows-1251
        std::string utf8;  // the text in UTF-8
    };
    const Case cases[] = {
        {"\xED\xA0\x80", "???", "???"},         // a high surrogate half
        {"\xED\xBF\xBF", "???", "???"},         // a low surrogate half
        {"\xED\x9F\xBF", "?", "\xED\x9F\xBF"},  // U+D7FF, just below them
        {"\xF5\x80\x80\x80", "????", "????"},   // lead bytes F5 to F7
        {"\xF7\xBF\xBF\xBF", "????", "????"},
        {"\xF8\x88\x80\x80\x80", "?????", "?????"},     // and F8 on
        {"\xC0\x8A\xC1\xBF", "????", "????"},           // overlong LF and U+007F
        {"\xE0\x80\x8D", "???", "???"},                 // overlong CR
        {"\xF0\x80\x80\xAF", "????", "????"},           // overlong "/"
        {"\xF4\x8F\xBF\xBF", "?", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
        {"\xF4\x90\x80\x80", "????", "????"},           // 0x110000
        {"Я\xD0", "\xDF?", "Я?"},                       // cut short at the end
        {"\xE2\x82", "??", "??"},
        {"\xF0\x9F\x98", "???", "???"},
        {"\xE2\x82\xD0\xAF", "??\xDF", "??Я"},  // and before a character
    };
    for (const Case& c : cases) {
        const std::string shown = testing::PrintToString(c.text);
        EXPECT_EQ(ToAnsi(c.text), c.ansi) << shown;
        EXPECT_EQ(AnsiLength(c.text), c.ansi.size()) << shown;
        EXPECT_EQ(InCharset(c.text, MessageCharset::Windows1251), c.ansi) << shown;
        EXPECT_EQ(InCharset(c.text, MessageCharset::Utf8), c.utf8) << shown;
        EXPECT_EQ(ToAnsi(c.utf8), c.ansi) << shown;
    }
}

}  // namespace
}  // namespace quillpost

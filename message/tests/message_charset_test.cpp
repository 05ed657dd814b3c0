#include "message/message_charset.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(MessageCharsetTest, AsciiTellsEightBitBytes) {
    EXPECT_TRUE(IsAscii(""));
    EXPECT_TRUE(IsAscii("a@b.c\x7f"));
    EXPECT_FALSE(IsAscii("иван@b.c"));
    EXPECT_FALSE(IsAscii("\x80"));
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

}  // namespace
}  // namespace quillpost

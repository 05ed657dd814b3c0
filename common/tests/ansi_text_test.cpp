#include "common/ansi_text.h"

#include <gtest/gtest.h>

namespace quillpost {
namespace {

TEST(AnsiTextTest, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
    EXPECT_EQ(AnsiLength(FromAnsi(all)), 256u);
}

TEST(AnsiTextTest, ConvertsCyrillicThroughWindows1251) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"plain ascii\r\n", "plain ascii\r\n"},
        {"Тема", "\xD2\xE5\xEC\xE0"},
        {"Ёё", "\xA8\xB8"},
        {"№", "\xB9"},
        {"\xC2\x98", "\x98"},  // U+0098 stands for the undefined byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToAnsi(c.text), c.bytes) << c.text;
        EXPECT_EQ(FromAnsi(c.bytes), c.text) << c.text;
    }
}

TEST(AnsiTextTest, UnmappableAndMalformedInputBecomesQuestionMarks) {
    EXPECT_EQ(ToAnsi("a€b"),
              "a\x88"
              "b");  // the euro sign exists in windows-1251
    EXPECT_EQ(ToAnsi("日本"), "??");
    EXPECT_EQ(ToAnsi("x\xFFy"), "x?y");
    EXPECT_EQ(ToAnsi("\xD0"), "?");  // a truncated sequence
    // Overlong forms of LF, CR, NUL and "/" stay malformed: each byte becomes "?".
    EXPECT_EQ(ToAnsi("a\xC0\x8A\xC0\x8D\xE0\x80\x80\xF0\x80\x80\xAF"), "a???????????");
    EXPECT_EQ(AnsiLength("\xC0\x8A"), 2u);
    EXPECT_EQ(AnsiLength("Тема"), 4u);
}

TEST(AnsiTextTest, AppendKeepsWhatIsThere) {
    std::string out = "X-";
    AppendAnsi(out, "Я");
    EXPECT_EQ(out, "X-\xDF");
    Bytes bytes = {1};
    AppendAnsi(bytes, "Я!");
    EXPECT_EQ(bytes, (Bytes{1, 0xDF, '!'}));
}

}  // namespace
}  // namespace quillpost

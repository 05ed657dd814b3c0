#include "message/line_breaks.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/ansi_text.h"
#include "message/base64_helpers.h"

namespace quillpost {
namespace {

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string ToText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(WrapLinesTest, BreaksAfterEvery76thCharacter) {
    const std::string a75(75, 'a');
    const std::string b(1, 'b');
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {a75, a75},
        {a75 + b, a75 + b + "\r\n"},
        {a75 + b + "c", a75 + b + "\r\nc"},
        {a75 + b + a75 + b, a75 + b + "\r\n" + a75 + b + "\r\n"},
    };
    for (const auto& [text, wrapped] : cases) {
        EXPECT_EQ(WrapLines(text), wrapped) << text.size();
    }
}

TEST(WrapLinesTest, CountsCodePageCharactersNotUtf8Bytes) {
    const std::string cyrillic76 = [] {
        std::string text;
        for (int i = 0; i < 76; ++i) {
            text += "ж";
        }
        return text;
    }();
    EXPECT_EQ(WrapLines(cyrillic76 + "ж"), cyrillic76 + "\r\nж");
}

TEST(InsertLineBreaksTest, BreaksAfterEveryCompleteGroup) {
    struct Case {
        int32_t lineLength;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {4, "", ""},
        {4, "abc", "abc"},
        {4, "abcd", "abcd\r\n"},
        {4, "abcde", "abcd\r\ne"},
        {2, "abcdef", "ab\r\ncd\r\nef\r\n"},
        {1, "ab", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToText(InsertLineBreaks(c.lineLength, ToBytes(c.input))), c.output)
            << c.lineLength << " " << c.input;
    }
    EXPECT_THROW(InsertLineBreaks(0, ToBytes("ab")), std::invalid_argument);
}

TEST(RemoveLineBreaksTest, RemovesOnlyCrLfPairs) {
    EXPECT_EQ(ToText(RemoveLineBreaks(ToBytes("ab\r\ncd\re\nf\r\n\r\n\n\r"))), "abcd\re\nf\n\r");
    EXPECT_EQ(RemoveLineBreaks(InsertLineBreaks(3, ToBytes("abcdefgh"))), ToBytes("abcdefgh"));
}

TEST(CrLfTextTest, EveryLineBreakBecomesCrLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"\r\r\n\n", "\r\n\r\n\r\n"},
        {"Привет\nмир", "Привет\r\nмир"},
        {"\xCF\xF0\r\xE8", "\xCF\xF0\r\n\xE8"},
    };
    for (const auto& [text, withCrLf] : cases) {
        EXPECT_EQ(WithCrLf(text), withCrLf) << text;
    }
}

}  // namespace
}  // namespace quillpost

#include "common/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillpost {
namespace {

TEST(Utf8Test, AsciiTellsEightBitBytes) {
    EXPECT_TRUE(IsAscii(""));
    EXPECT_TRUE(IsAscii("a@b.c\x7f"));
    EXPECT_FALSE(IsAscii("иван@b.c"));
    EXPECT_FALSE(IsAscii("\x80"));
}

// What NextCodePoint reads from the text, one entry a call: a code point, or nullopt for a byte
// that starts no well-formed sequence.
std::vector<std::optional<char32_t>> Units(std::string_view text) {
    std::vector<std::optional<char32_t>> units;
    for (std::size_t i = 0; i < text.size();) {
        units.push_back(NextCodePoint(text, i));
    }
    return units;
}

TEST(Utf8Test, ReadsWellFormedSequencesAndEachByteOfAMalformedOneOnItsOwn) {
    constexpr std::nullopt_t X = std::nullopt;
    struct Case {
        std::string text;
        std::vector<std::optional<char32_t>> units;
    };
    const Case cases[] = {
        {"", {}},
        {"A\x7F", {U'A', 0x7F}},
        {"Я€😀", {0x42F, 0x20AC, 0x1F600}},
        // The edges of each length, and the overlong forms just below them.
        {"\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
        {"\xC0\x80", {X, X}},
        {"\xC1\xBF", {X, X}},
        {"\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
        {"\xE0\x80\x80", {X, X, X}},
        {"\xE0\x9F\xBF", {X, X, X}},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
        {"\xF0\x80\x80\x80", {X, X, X, X}},
        {"\xF0\x8F\xBF\xBF", {X, X, X, X}},
        // Surrogate halves, alone and as a pair written the CESU-8 way, between their neighbours.
        {"\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
        {"\xED\xA0\x80", {X, X, X}},
        {"\xED\xBF\xBF", {X, X, X}},
        {"\xED\xA0\xBD\xED\xB8\x80", {X, X, X, X, X, X}},
        // Beyond U+10FFFF: 0x110000, the lead bytes F5 to F7, and the 5- and 6-byte forms.
        {"\xF4\x90\x80\x80", {X, X, X, X}},
        {"\xF5\x80\x80\x80", {X, X, X, X}},
        {"\xF7\xBF\xBF\xBF", {X, X, X, X}},
        {"\xF8\x88\x80\x80\x80", {X, X, X, X, X}},
        {"\xFC\x84\x80\x80\x80\x80", {X, X, X, X, X, X}},
        {"\xFE\xFF", {X, X}},
        // A continuation byte without a lead.
        {"\x80\xBF", {X, X}},
        // Cut short at the end, and before another character.
        {"a\xD0", {U'a', X}},
        {"\xE2\x82", {X, X}},
        {"\xF0\x9F\x98", {X, X, X}},
        {"\xE2\x82"
         "A",
         {X, X, U'A'}},
        {"\xD0Я", {X, 0x42F}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(c.text), c.units) << testing::PrintToString(c.text);
        EXPECT_EQ(CodePoints(c.text).has_value(),
                  std::ranges::none_of(c.units, [](auto unit) { return !unit; }))
            << testing::PrintToString(c.text);
    }
}

TEST(Utf8Test, EveryCharacterComesBackFromItsShortestForm) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        std::string text;
        AppendUtf8(text, cp);
        std::size_t i = 0;
        ASSERT_EQ(NextCodePoint(text, i), cp) << static_cast<uint32_t>(cp);
        ASSERT_EQ(i, text.size()) << static_cast<uint32_t>(cp);
        ASSERT_EQ(text.size(), cp < 0x80 ? 1u : cp < 0x800 ? 2u : cp < 0x10000 ? 3u : 4u);
    }
}

TEST(Utf8Test, CodePointsOfAWholeText) {
    EXPECT_EQ(CodePoints(""), std::u32string());
    EXPECT_EQ(CodePoints("пример.рф"), U"пример.рф");
    EXPECT_EQ(CodePoints("a\xC0\xAF"), std::nullopt);
    EXPECT_EQ(CodePoints("\xED\xA0\x80"), std::nullopt);
}

}  // namespace
}  // namespace quillpost

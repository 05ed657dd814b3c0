#include "message/code_page_conversion.h"

#include <gtest/gtest.h>

#include "common/ansi_text.h"

namespace quillpost {
namespace {

const std::string kAlphabet = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";

TEST(ConvertCodePageTest, CyrillicRoundTripsThroughTheCyrillicPages) {
    const std::string cp866 = ConvertCodePage(kAlphabet, 1251, 866);
    const std::string koi8 = ConvertCodePage(cp866, 866, 20866);
    EXPECT_EQ(ToAnsi(cp866).substr(0, 2), "\x80\x81");  // "АБ" in code page 866
    EXPECT_EQ(ToAnsi(koi8).substr(0, 2), "\xE1\xE2");   // "АБ" in KOI8-R
    EXPECT_EQ(ConvertCodePage(koi8, 20866, 1251), kAlphabet);
    EXPECT_EQ(ConvertCodePage(cp866, 866, 1251), kAlphabet);
    EXPECT_EQ(ConvertCodePage(kAlphabet, 1251, 1251), kAlphabet);
}

TEST(ConvertCodePageTest, ConvertsAsTheTableOfCasesShows) {
    struct Case {
        std::string source;
        int32_t from;
        int32_t to;
        std::string result;
    };
    const Case cases[] = {
        {"", 1251, 866, ""},
        {"Ђ", 1251, 866, "0"},                     // no "Ђ" in code page 866
        {"a€b", 1251, 20866, "a0b"},               // no euro sign in KOI8-R
        {"Я", 1251, 65001, FromAnsi("\xD0\xAF")},  // 2 UTF-8 bytes fit in 2n
        {FromAnsi("\xD0\xAF"), 65001, 1251, "Я"},
        {"№", 1251, 65001, ""},                          // 3 UTF-8 bytes exceed 2n
        {"€", 1251, 65001, ""},                          // 3 bytes exceed 2
        {"a€", 1251, 65001, FromAnsi("a\xE2\x82\xAC")},  // 1 + 3 bytes fill 4
        {"abc", 1251, 12345, ""},
        {"abc", 0, 1251, ""},
        {FromAnsi("\x98"), 1251, 866, "0"},  // the byte 1251 leaves undefined
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertCodePage(c.source, c.from, c.to), c.result)
            << c.source << " " << c.from << " -> " << c.to;
    }
}

TEST(ConvertCodePageTest, KnowsTheListedCodePages) {
    const int32_t pages[] = {866,   874,   1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,
                             1258,  10007, 20866, 21866, 28591, 28592, 28593, 28594, 28595, 28596,
                             28597, 28598, 28599, 28600, 28601, 28603, 28604, 28605, 65001};
    for (int32_t page : pages) {
        EXPECT_EQ(ConvertCodePage("Plain 123", page, page), "Plain 123") << page;
    }
    EXPECT_EQ(ConvertCodePage("Plain 123", 28602, 28602), "");  // ISO-8859-12 does not exist
    // Byte 0xA1 is "Ą" in ISO-8859-10 and the Thai "ก" in ISO-8859-11; neither is in 1251.
    EXPECT_EQ(ConvertCodePage(FromAnsi("\xA1"), 28600, 28592), FromAnsi("\xA1"));
    EXPECT_EQ(ConvertCodePage(FromAnsi("\xA1"), 28601, 874), FromAnsi("\xA1"));
}

}  // namespace
}  // namespace quillpost

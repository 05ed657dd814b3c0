#include "message/encoded_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillpost {
namespace {

std::string Repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

TEST(EncodedWordsTest, SplitsIntoWordsOfAtMost75CharactersAndWholeCharacters) {
    using Charset = MessageCharset;
    struct Case {
        std::string text;  // already in the charset
        Charset charset;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", Charset::Windows1251, {}},
        {"", Charset::Utf8, {}},
        {"Test", Charset::Windows1251, {"=?windows-1251?B?VGVzdA==?="}},
        // 42 bytes make a word of exactly 75 characters; the 43rd starts the next.
        {std::string(42, '\xFF'),
         Charset::Windows1251,
         {"=?windows-1251?B?" + std::string(56, '/') + "?="}},
        {std::string(43, '\xFF'),
         Charset::Windows1251,
         {"=?windows-1251?B?" + std::string(56, '/') + "?=", "=?windows-1251?B?/w==?="}},
        // UTF-8 words hold at most 45 bytes: 15 characters of 3 bytes, 22 of 2, 11 of 4.
        {Repeated("日", 16),
         Charset::Utf8,
         {"=?utf-8?B?" + Repeated("5pel", 15) + "?=", "=?utf-8?B?5pel?="}},
        {Repeated("ж", 23),
         Charset::Utf8,
         {"=?utf-8?B?" + Repeated("0LbQttC2", 7) + "0LY=?=", "=?utf-8?B?0LY=?="}},
        {Repeated("😀", 12),
         Charset::Utf8,
         {"=?utf-8?B?" + Repeated("8J+YgPCfmIDwn5iA", 3) + "8J+YgPCfmIA=?=",
          "=?utf-8?B?8J+YgA==?="}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> words = EncodedWords(c.text, c.charset);
        EXPECT_EQ(words, c.words) << c.text;
        for (const std::string& word : words) {
            EXPECT_LE(word.size(), 75u) << word;
        }
    }
}

TEST(EncodedWordsTest, FoldedWordsStandOnLinesOfTheirOwn) {
    EXPECT_EQ(FoldedWords({}), "");
    EXPECT_EQ(FoldedWords({"=?a?B?AA==?="}), "=?a?B?AA==?=");
    EXPECT_EQ(FoldedWords({"=?a?B?AA==?=", "=?a?B?AQ==?=", "=?a?B?Ag==?="}),
              "=?a?B?AA==?=\r\n =?a?B?AQ==?=\r\n =?a?B?Ag==?=");
}

}  // namespace
}  // namespace quillpost

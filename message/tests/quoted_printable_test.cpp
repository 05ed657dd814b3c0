#include "message/quoted_printable.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpost {
namespace {

TEST(QuotedPrintableTest, EncodesAsRfc2045Section67Says) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain text, 100%!", "plain text, 100%!"},
        {"a=b", "a=3Db"},
        {std::string("\xCF\xF0\xE8\x00\x7F", 5), "=CF=F0=E8=00=7F"},
        {"two\r\nlines\r\n", "two\r\nlines\r\n"},
        {"space at the end \r\ntab\t\r\nlast ", "space at the end=20\r\ntab=09\r\nlast=20"},
        {"inner \t blanks", "inner \t blanks"},
        {std::string(76, 'x'), std::string(76, 'x')},
        {std::string(77, 'x'), std::string(75, 'x') + "=\r\nxx"},
        {std::string(74, 'x') + "=", std::string(74, 'x') + "=\r\n=3D"},
        {std::string(73, 'x') + "\xFF" + "y", std::string(73, 'x') + "=\r\n=FFy"},
        {std::string(75, 'x') + " \r\nz", std::string(75, 'x') + "=\r\n=20\r\nz"},
        {std::string(80, 'x') + "\r\n" + std::string(80, 'y'),
         std::string(75, 'x') + "=\r\nxxxxx\r\n" + std::string(75, 'y') + "=\r\nyyyyy"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(EncodeQuotedPrintable(text), encoded) << text;
    }
}

}  // namespace
}  // namespace quillpost

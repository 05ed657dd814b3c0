#include "message/signature.h"

#include <gtest/gtest.h>

#include "message/message_composer.h"

namespace quillpost {
namespace {

TEST(SignatureTest, GoesBelowTheBodyAfterTheSeparatorLine) {
    const struct {
        std::string body;
        std::string signature;
        std::string result;
    } cases[] = {
        {"Текст", "Иван Петров\r\nООО «Ромашка»", "Текст\r\n-- \r\nИван Петров\r\nООО «Ромашка»"},
        {"Текст\r\n", "Иван", "Текст\r\n\r\n-- \r\nИван"},
        {"", "Иван", "\r\n-- \r\nИван"},
        {"Текст", "", "Текст"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BodyWithSignature(c.body, c.signature), c.result) << c.signature;
    }
}

TEST(SignatureTest, SeparatorKeepsItsTrailingSpaceInTheMessage) {
    const Bytes bytes =
        ComposeMessage("Q", "q@localhost", MessageAddressees{{{"", "a@b.c"}}, {}, {}, {}}, "S",
                       BodyWithSignature("Hi", "Ivan"), 3, {});
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\r\n\r\nHi\r\n-- \r\nIvan\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace quillpost

#include "message/text_part.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/message_composer.h"
#include "message/quoted_printable.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

// A server without 8BITMIME gets the same message with its text part quoted-printable: the label
// and the body change, every other byte stays, and the place follows.
TEST(TextPartTest, EightBitTextIsRecodedInPlace) {
    const testing::TemporaryFolder folder;
    for (const std::vector<std::string>& attachments :
         {std::vector<std::string>{}, {folder.Write("a.txt", "\xE9t\xE9\n.dot")}}) {
        TextPartPlace place;
        Bytes message = ComposeMessage("Q", "q@localhost", "", {"a@b.c"}, "S", "Привет,\n.мир = \t",
                                       3, attachments, &place);
        ASSERT_TRUE(place.EightBit);
        const std::string before(message.begin(), message.end());
        const TextPartPlace was = place;

        RecodeTextPartQuotedPrintable(message, place);

        const std::string after(message.begin(), message.end());
        EXPECT_FALSE(place.EightBit);
        EXPECT_EQ(after.substr(0, was.EncodingAt), before.substr(0, was.EncodingAt));
        EXPECT_EQ(before.substr(was.EncodingAt, was.BodyAt - was.EncodingAt), "8bit\r\n\r\n");
        EXPECT_EQ(after.substr(place.EncodingAt, place.BodyAt - place.EncodingAt),
                  "quoted-printable\r\n\r\n");
        EXPECT_EQ(after.substr(place.BodyAt, place.BodyEnd - place.BodyAt),
                  EncodeQuotedPrintable(before.substr(was.BodyAt, was.BodyEnd - was.BodyAt)));
        EXPECT_EQ(after.substr(place.BodyEnd), before.substr(was.BodyEnd));
        EXPECT_EQ(place.End - place.BodyEnd, was.End - was.BodyEnd);
    }
}

}  // namespace
}  // namespace quillpost

#include "sent_folder/sent_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpost {
namespace {

TEST(SentFolderTest, ReplyBecomesOneFoldedHeaderOfPlainText) {
    const struct {
        std::string reply;
        std::string header;
    } cases[] = {
        {"250 ok\r\n", "X-Quillpost-Server-Reply: 250 ok\r\n"},
        {"250-first\r\n250 second\r\n", "X-Quillpost-Server-Reply: 250-first\r\n 250 second\r\n"},
        {"250 a\tb\x1b[2Jc\x7f\r\n", "X-Quillpost-Server-Reply: 250 a b [2Jc \r\n"},
        {"250 lone\nline feed", "X-Quillpost-Server-Reply: 250 lone\r\n line feed\r\n"},
        {"", "X-Quillpost-Server-Reply: \r\n"},
        {"250 " + std::string(3000, 'x') + "\r\n",
         "X-Quillpost-Server-Reply: 250 " + std::string(998 - 30, 'x') + "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerReplyHeader(c.reply), c.header) << c.reply;
    }
}

}  // namespace
}  // namespace quillpost

#include "sent_folder/sent_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

Bytes AsBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

const std::string kLetter =
    "From: <sender@mail.test > \r\nTo: a@b.c\r\nSubject: Hi\r\n\r\nbody\r\n.. dotted\r\n\r\n";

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

TEST(SentFolderTest, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    const testing::TemporaryFolder home;
    const std::string file = home.Write("Отправленные", "not a folder");
    try {
        SaveSentMessage(file, AsBytes(kLetter), "250 ok\r\n");
        ADD_FAILURE() << "no error";
    } catch (const SentFolderError& error) {
        const std::string text = error.what();
        EXPECT_TRUE(text.starts_with("Не удалось сохранить письмо в «Отправленные»: ")) << text;
        EXPECT_NE(text.find(file), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace quillpost

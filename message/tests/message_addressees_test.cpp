// The headers that name the recipients: names as encoded words in To and Cc, Reply-To and
// Disposition-Notification-To when asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/message_composer.h"
#include "message/tests/mime_reader.h"

namespace quillpost {
namespace {

using Strings = std::vector<std::string>;

std::string Compose(const MessageAddressees& addressees) {
    const Bytes bytes =
        ComposeMessage("Отправитель", "sender@mail.test", addressees, "Тема", "Текст", 3, {});
    return std::string(bytes.begin(), bytes.end());
}

// The header block of the message, up to the empty line after it.
std::string Head(const std::string& message) {
    return message.substr(0, message.find("\r\n\r\n") + 2);
}

TEST(MessageAddresseesTest, NamesGoIntoToAndCcAsEncodedWords) {
    const std::string message =
        Compose({.To = {{"Иван Петров", "ivan@mail.test"}, {"", "bare@mail.test"}},
                 .Cc = {{"Петров, Иван", "copy@mail.test"}},
                 .ReplyTo = {},
                 .ReceiptTo = {}});
    const std::string head = Head(message);
    EXPECT_NE(head.find("\r\nTo: =?windows-1251?B?yOLg7SDP5fLw7uI=?= <ivan@mail.test>, "
                        "bare@mail.test\r\nCc: =?windows-1251?B?z+Xy8O7iLCDI4uDt?= "
                        "<copy@mail.test>\r\nSubject: "),
              std::string::npos)
        << head;
    EXPECT_EQ(head.find("Reply-To"), std::string::npos) << head;
    EXPECT_EQ(head.find("Disposition-Notification-To"), std::string::npos) << head;

    const testing::ReadMessage read = testing::ReadWithPython(message);
    EXPECT_EQ(read.To, (Strings{"ivan@mail.test", "bare@mail.test"}));
    EXPECT_EQ(read.ToNames, (Strings{"Иван Петров", ""}));
    EXPECT_EQ(read.Cc, Strings{"copy@mail.test"});
    EXPECT_EQ(read.CcNames, Strings{"Петров, Иван"});
    EXPECT_EQ(read.Defects, Strings{});
}

TEST(MessageAddresseesTest, WithoutCcThereIsNoCcLine) {
    const std::string head =
        Head(Compose({.To = {{"", "a@b.c"}}, .Cc = {}, .ReplyTo = {}, .ReceiptTo = {}}));
    EXPECT_NE(head.find("\r\nTo: a@b.c\r\nSubject: "), std::string::npos) << head;
    EXPECT_EQ(head.find("Cc:"), std::string::npos) << head;
}

TEST(MessageAddresseesTest, ReplyToAndReadReceiptAreHeadersAReaderFinds) {
    const std::string message = Compose({.To = {{"", "a@b.c"}},
                                         .Cc = {},
                                         .ReplyTo = "answers@mail.test",
                                         .ReceiptTo = "sender@mail.test"});
    const std::string head = Head(message);
    EXPECT_NE(head.find("\r\nReply-To: answers@mail.test\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nDisposition-Notification-To: sender@mail.test\r\n"), std::string::npos)
        << head;
    const testing::ReadMessage read = testing::ReadWithPython(message);
    EXPECT_EQ(read.ReplyTo, "answers@mail.test");
    EXPECT_EQ(read.ReceiptTo, "sender@mail.test");
}

TEST(MessageAddresseesTest, NameOutsideWindows1251MakesTheMessageUtf8) {
    const std::string message =
        Compose({.To = {{"Jürgen 日本", "j@mail.test"}}, .Cc = {}, .ReplyTo = {}, .ReceiptTo = {}});
    EXPECT_NE(message.find("\r\nTo: =?utf-8?B?"), std::string::npos) << message;
    EXPECT_NE(message.find("charset=\"utf-8\""), std::string::npos) << message;
    EXPECT_EQ(testing::ReadWithPython(message).ToNames, Strings{"Jürgen 日本"});
}

TEST(MessageAddresseesTest, ManyLongNamesFoldWithinLinesOf998Bytes) {
    MessageAddressees addressees;
    Strings names;
    for (int i = 0; i < 30; ++i) {
        std::string name;
        for (int j = 0; j < 40; ++j) {
            name += "Я";
        }
        names.push_back(name + std::to_string(i));
        addressees.To.push_back({names.back(), "r" + std::to_string(i) + "@mail.test"});
    }
    const std::string message = Compose(addressees);
    const std::string head = Head(message);
    for (std::size_t start = 0, end; (end = head.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        EXPECT_LE(end - start, 998u);
    }
    const testing::ReadMessage read = testing::ReadWithPython(message);
    EXPECT_EQ(read.ToNames, names);
    EXPECT_EQ(read.To.size(), 30u);
    EXPECT_EQ(read.Defects, Strings{});
}

}  // namespace
}  // namespace quillpost

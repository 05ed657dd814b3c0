#include "mail_sender/message_composer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "common/ansi_text.h"
#include "mail_sender/attachment_error.h"
#include "mail_sender/base64.h"
#include "mail_sender/line_breaks.h"
#include "mail_sender/tests/time_zone.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

// The lines, each ended with CR LF.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

const std::string kHeadAfterDate = Lines({
    "MIME-Version: 1.0",
    "Content-Type: multipart/mixed;",
    "\tboundary=\"----=_NextPart_000_000C_01C21C67F3F2CCA0\"",
    "",
    "This is a multi-part message in MIME format.",
    "",
    "------=_NextPart_000_000C_01C21C67F3F2CCA0",
    "Content-Type: text/plain;",
    "\tcharset=\"windows-1251\"",
    "Content-Transfer-Encoding: 7bit",
    "",
});

const std::string kClosing = Lines({"", "------=_NextPart_000_000C_01C21C67F3F2CCA0--"});

std::string AttachmentHead(const std::string& name) {
    return Lines({
        "------=_NextPart_000_000C_01C21C67F3F2CCA0",
        "Content-Type: application/octet-stream;",
        "\tname=\"" + name + "\"",
        "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment;",
        "\tfilename=\"" + name + "\"",
        "",
    });
}

struct Message {
    std::string senderName = "Quillpost";
    std::string senderAddress = "quillpost@localhost";
    std::string recipients = "first@localhost;second@localhost";
    std::string subject = "Test";
    std::string body = "Hello";
    int32_t priority = 3;
    std::vector<std::string> attachments;
};

Bytes ComposeBytes(const Message& m) {
    return ComposeMessage(m.senderName, m.senderAddress, "Recipient", m.recipients, m.subject,
                          m.body, m.priority, m.attachments);
}

// The message as text of code-page bytes.
std::string ComposeText(const Message& m) {
    const Bytes bytes = ComposeBytes(m);
    return std::string(bytes.begin(), bytes.end());
}

// Where the value of the Date line is in the message text: its start and its length.
std::pair<std::size_t, std::size_t> DateValue(const std::string& text) {
    const std::size_t start = text.find("\r\nDate: ") + 8;
    return {start, text.find("\r\n", start) - start};
}

// The message as text, with the Date line's value replaced by "<date>".
std::string Compose(const Message& m) {
    std::string text = ComposeText(m);
    const auto [start, length] = DateValue(text);
    return text.replace(start, length, "<date>");
}

// Whether date reads "Ddd, dd Mmm yyyy hh:mm:ss " followed by offset, with English names.
bool HasDateForm(const std::string& date, const std::string& offset) {
    const std::string mask = "ddd, 00 mmm 0000 00:00:00 ";
    const std::string days = "Mon Tue Wed Thu Fri Sat Sun";
    const std::string months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
    auto isName = [](const std::string& names, const std::string& name) {
        const std::size_t at = names.find(name);
        return at != std::string::npos && at % 4 == 0;
    };
    if (date.size() != mask.size() + offset.size() || date.substr(mask.size()) != offset ||
        !isName(days, date.substr(0, 3)) || !isName(months, date.substr(8, 3))) {
        return false;
    }
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const bool fits = mask[i] == '0' ? std::isdigit(static_cast<unsigned char>(date[i])) != 0
                          : mask[i] == 'd' || mask[i] == 'm' ? true
                                                             : date[i] == mask[i];
        if (!fits) {
            return false;
        }
    }
    return true;
}

class MessageComposerTest : public ::testing::Test {
  protected:
    testing::TemporaryFolder folder_;
};

TEST_F(MessageComposerTest, MessageWithoutAttachmentsHasTheFixedLayout) {
    const std::string expected =
        Lines({
            "X-Priority: 3",
            "From: =?windows-1251?B?UXVpbGxwb3N0?= <quillpost@localhost > ",
            "To: first@localhost;second@localhost",
            "Subject: =?windows-1251?B?VGVzdA==?=",
            "Date: <date>",
        }) +
        kHeadAfterDate + Lines({"Hello", ""}) + kClosing;
    EXPECT_EQ(Compose(Message{}), expected);
}

TEST_F(MessageComposerTest, HeadersShowTheTextsUnchecked) {
    struct Case {
        void (*change)(Message&);
        std::string header;  // one whole line
    };
    const Case cases[] = {
        {[](Message& m) { m.priority = 4; }, "X-Priority: 4"},
        {[](Message& m) { m.priority = 2; }, "X-Priority: 2"},
        {[](Message& m) { m.priority = -1; }, "X-Priority: -1"},
        {[](Message& m) { m.priority = 2147483647; }, "X-Priority: 2147483647"},
        {[](Message& m) { m.senderName = ""; },
         "From: =?windows-1251?B?"
         "?= <quillpost@localhost > "},
        {[](Message& m) { m.senderAddress = ""; }, "From: =?windows-1251?B?UXVpbGxwb3N0?= < > "},
        {[](Message& m) { m.senderName = "Иван"; },
         "From: =?windows-1251?B?yOLg7Q==?= <quillpost@localhost > "},
        {[](Message& m) { m.recipients = "a@b.c;nobody;d@e.f"; }, "To: a@b.c;nobody;d@e.f"},
        {[](Message& m) { m.recipients = ""; }, "To: "},
        {[](Message& m) { m.subject = ""; },
         "Subject: =?windows-1251?B?"
         "?="},
        {[](Message& m) { m.subject = "Тема письма"; },
         "Subject: =?windows-1251?B?0uXs4CDv6PH87OA=?="},
    };
    for (const Case& c : cases) {
        Message message;
        c.change(message);
        EXPECT_NE(("\r\n" + Compose(message)).find("\r\n" + c.header + "\r\n"), std::string::npos)
            << c.header;
    }
}

TEST_F(MessageComposerTest, BodyGoesOutWithCrLfLineBreaks) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\r\n\r\n"},
        {"Hello", "Hello\r\n\r\n"},
        {"Hi\r\n", "Hi\r\n\r\n\r\n"},
        {"one\ntwo\n", "one\r\ntwo\r\n\r\n\r\n"},
        {"one\rtwo", "one\r\ntwo\r\n\r\n"},
        {"Привет\r\n.", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n.\r\n\r\n"},
    };
    for (const auto& [body, text] : cases) {
        Message m;
        m.body = body;
        const std::string message = Compose(m);
        const std::size_t start = message.find(kHeadAfterDate) + kHeadAfterDate.size();
        EXPECT_EQ(message.substr(start), text + kClosing) << body;
    }
}

TEST_F(MessageComposerTest, AttachmentsFollowInOrderWithWrappedBase64) {
    const std::string fullLine = std::string(57, 'x');  // exactly 76 Base64 characters
    const std::string encodedLine =
        "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4";
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;  // name, content
        std::string parts;
    };
    const Case cases[] = {
        {{{"short.txt", "hello"}}, AttachmentHead("short.txt") + "aGVsbG8=\r\n"},
        {{{"empty.bin", ""}}, AttachmentHead("empty.bin") + "\r\n"},
        {{{"line.bin", fullLine}}, AttachmentHead("line.bin") + encodedLine + "\r\n\r\n"},
        {{{"two.bin", fullLine + "ab"}}, AttachmentHead("two.bin") + encodedLine + "\r\nYWI=\r\n"},
        {{{"b.txt", "b"}, {"a.txt", "a"}, {"c.txt", "c"}},
         AttachmentHead("b.txt") + "Yg==\r\n" + AttachmentHead("a.txt") + "YQ==\r\n" +
             AttachmentHead("c.txt") + "Yw==\r\n"},
        {{{"отчёт.txt", "a"}}, AttachmentHead(ToAnsi("отчёт.txt")) + "YQ==\r\n"},
    };
    for (const Case& c : cases) {
        Message message;
        for (const auto& [name, content] : c.files) {
            message.attachments.push_back(folder_.Write(name, content));
        }
        const std::string text = Compose(message);
        const std::size_t start = text.find("Hello\r\n\r\n") + 9;
        EXPECT_EQ(text.substr(start), c.parts + kClosing) << c.files[0].first;
    }
}

// Large enough for several threads, with a last line of 56 bytes.
TEST_F(MessageComposerTest, LargeAttachmentGivesTheWrappedBase64OfTheWholeFile) {
    std::string content(20 * 1024 * 1024 + 56, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i * 131 + i / 4099);
    }
    Message message;
    message.attachments = {folder_.Write("large.bin", content)};
    const std::string text = Compose(message);
    const std::size_t start = text.find("Hello\r\n\r\n") + 9;
    EXPECT_TRUE(text.substr(start) == AttachmentHead("large.bin") +
                                          WrapLines(EncodeFileBase64(message.attachments[0])) +
                                          "\r\n" + kClosing);
}

TEST_F(MessageComposerTest, TextPartEndIsWhereTheFirstAttachmentPartStarts) {
    for (const std::vector<std::string>& attachments :
         {std::vector<std::string>{}, {folder_.Write("a.txt", "a")}}) {
        std::size_t textPartEnd = 0;
        const Bytes bytes = ComposeMessage("Q", "q@localhost", "", "a@b.c", "S", "Hi\n.dot", 3,
                                           attachments, &textPartEnd);
        const std::string text(bytes.begin(), bytes.end());
        ASSERT_LE(textPartEnd, text.size());
        EXPECT_EQ(text.substr(textPartEnd - 10, 10), "\r\n.dot\r\n\r\n");
        EXPECT_EQ(text.substr(textPartEnd, 6), attachments.empty() ? "\r\n----" : "------");
    }
}

TEST_F(MessageComposerTest, MessageIsBuiltInABufferOfItsFinalSize) {
    Message message;
    message.body = "Привет\nмир\r";
    message.attachments = {folder_.Write("a.bin", "abcdef")};
    const Bytes bytes = ComposeBytes(message);
    EXPECT_EQ(bytes.capacity(), bytes.size());
}

TEST_F(MessageComposerTest, UnreadableAttachmentIsAnErrorNamingTheFile) {
    const std::string readable = folder_.Write("readable.txt", "text");
    const std::string missing = folder_.PathOf("missing.txt");
    const std::string folder = folder_.PathOf("");
    for (const std::string& bad : {missing, folder}) {
        try {
            Message message;
            message.attachments = {readable, bad};
            ComposeBytes(message);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const AttachmentError& error) {
            EXPECT_EQ(std::string(error.what()), "Не удалось прочитать файл вложения: " + bad);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(MessageComposerTest, DateLineHasTheRfc5322FormAndTheZoneOffset) {
    const std::pair<const char*, const char*> zones[] = {{"MSK-3", "+0300"}, {"EST5", "-0500"}};
    for (const auto& [zone, offset] : zones) {
        const TimeZone timeZone(zone);
        const std::string text = ComposeText(Message{});
        const auto [start, length] = DateValue(text);
        const std::string date = text.substr(start, length);
        EXPECT_TRUE(HasDateForm(date, offset)) << zone << ": " << date;
    }
}

}  // namespace
}  // namespace quillpost

#include "mail_sender/message_composer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "common/ansi_text.h"
#include "mail_sender/attachment_error.h"
#include "mail_sender/tests/temp_folder.h"
#include "mail_sender/tests/time_zone.h"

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

// The message as text of code-page bytes, with the Date line's value replaced by "<date>".
std::string Compose(const Message& m) {
    const Bytes bytes = ComposeBytes(m);
    std::string text(bytes.begin(), bytes.end());
    return std::regex_replace(text, std::regex("\r\nDate: [^\r]*\r\n"), "\r\nDate: <date>\r\n");
}

std::string DateLine(const Message& m) {
    std::smatch match;
    const Bytes bytes = ComposeBytes(m);
    const std::string text(bytes.begin(), bytes.end());
    return std::regex_search(text, match, std::regex("\r\n(Date: [^\r]*)\r\n")) ? match[1].str()
                                                                                : "";
}

class MessageComposerTest : public testing::Test {
  protected:
    TempFolder folder_;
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
        Message message;
        std::string headers;  // the lines before the Date line
    };
    const Case cases[] = {
        {{.priority = 4}, "X-Priority: 4"},
        {{.priority = 2}, "X-Priority: 2"},
        {{.priority = -1}, "X-Priority: -1"},
        {{.priority = 2147483647}, "X-Priority: 2147483647"},
        {{.senderName = ""}, "From: =?windows-1251?B??= <quillpost@localhost > "},
        {{.senderAddress = ""}, "From: =?windows-1251?B?UXVpbGxwb3N0?= < > "},
        {{.senderName = "Иван"}, "From: =?windows-1251?B?yOLg7Q==?= <quillpost@localhost > "},
        {{.recipients = "a@b.c;nobody;d@e.f"}, "To: a@b.c;nobody;d@e.f"},
        {{.recipients = ""}, "To: "},
        {{.subject = ""}, "Subject: =?windows-1251?B??="},
        {{.subject = "Тема письма"}, "Subject: =?windows-1251?B?0uXs4CDv6PH87OA=?="},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Compose(c.message).find("\r\n" + c.headers + "\r\n"), std::string::npos)
            << c.headers;
        EXPECT_EQ(Compose(c.message).find("X-Priority: "), 0u);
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
        const std::string message = Compose({.body = body});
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

TEST_F(MessageComposerTest, MessageIsBuiltInABufferOfItsFinalSize) {
    Message message{.body = "Привет\nмир\r", .attachments = {folder_.Write("a.bin", "abcdef")}};
    const Bytes bytes = ComposeBytes(message);
    EXPECT_EQ(bytes.capacity(), bytes.size());
}

TEST_F(MessageComposerTest, UnreadableAttachmentIsAnErrorNamingTheFile) {
    const std::string readable = folder_.Write("readable.txt", "text");
    const std::string missing = folder_.PathOf("missing.txt");
    const std::string folder = folder_.PathOf("");
    for (const std::string& bad : {missing, folder}) {
        try {
            ComposeBytes({.attachments = {readable, bad}});
            ADD_FAILURE() << "no error for " << bad;
        } catch (const AttachmentError& error) {
            EXPECT_EQ(std::string(error.what()), "Не удалось прочитать файл вложения: " + bad);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(MessageComposerTest, DateLineHasTheRfc5322FormAndTheZoneOffset) {
    const std::pair<const char*, const char*> zones[] = {{"MSK-3", "\\+0300"}, {"EST5", "-0500"}};
    for (const auto& [zone, offset] : zones) {
        const TimeZone timeZone(zone);
        const std::regex form(std::string("Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-3][0-9] "
                                          "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                          "[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] ") +
                              offset);
        const std::string line = DateLine({});
        EXPECT_TRUE(std::regex_match(line, form)) << zone << ": " << line;
    }
}

}  // namespace
}  // namespace quillpost

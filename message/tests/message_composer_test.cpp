#include "message/message_composer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "common/ansi_text.h"
#include "message/attachment_error.h"
#include "message/base64_helpers.h"
#include "message/message_error.h"
#include "message/tests/time_zone.h"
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

// The text part's headers end with its transfer encoding and an empty line.
const std::string kHeadAfterDate = Lines({
                                       "Message-ID: <id>",
                                       "MIME-Version: 1.0",
                                       "Content-Type: multipart/mixed;",
                                       "\tboundary=\"<boundary>\"",
                                       "",
                                       "This is a multi-part message in MIME format.",
                                       "",
                                       "--<boundary>",
                                       "Content-Type: text/plain;",
                                       "\tcharset=\"windows-1251\"",
                                   }) +
                                   "Content-Transfer-Encoding: ";

const std::string kClosing = Lines({"", "--<boundary>--"});

std::string AttachmentHead(const std::string& nameParameter, const std::string& fileNameParameter) {
    return Lines({
        "--<boundary>",
        "Content-Type: application/octet-stream;",
        "\t" + nameParameter,
        "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment;",
        "\t" + fileNameParameter,
        "",
    });
}

std::string AttachmentHead(const std::string& name) {
    return AttachmentHead("name=\"" + name + "\"", "filename=\"" + name + "\"");
}

const std::regex kBoundary("----=_NextPart_[0-9a-f]{32}");
const std::regex kMessageId("\r\nMessage-ID: <[0-9a-f]{32}@[^>\r\n]+>\r\n");

struct Message {
    std::string senderName = "Quillpost";
    std::string senderAddress = "quillpost@localhost";
    std::deque<std::string> recipients = {"first@localhost", "second@localhost"};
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

// The text with the values that differ between messages written "<date>", "<id>" and
// "<boundary>".
std::string Masked(std::string text) {
    const auto [start, length] = DateValue(text);
    text.replace(start, length, "<date>");
    text = std::regex_replace(text, kMessageId, "\r\nMessage-ID: <id>\r\n");
    return std::regex_replace(text, kBoundary, "<boundary>");
}

std::string Compose(const Message& m) {
    return Masked(ComposeText(m));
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
            "To: first@localhost, second@localhost",
            "Subject: =?windows-1251?B?VGVzdA==?=",
            "Date: <date>",
        }) +
        kHeadAfterDate + Lines({"7bit", "", "Hello", ""}) + kClosing;
    EXPECT_EQ(Compose(Message{}), expected);
}

// Today's message with only Cyrillic and ASCII text and ASCII file names, stored when the
// boundary was fixed and recipients were joined by ";", comes out the same but for those two,
// the Message-ID line and the text part's "8bit".
TEST_F(MessageComposerTest, MessageIsTheStoredOneButForBoundaryMessageIdToAnd8bit) {
    std::ifstream file(QUILLPOST_SAMPLES_FOLDER "/cyrillic_message.eml", std::ios::binary);
    const std::string stored{std::istreambuf_iterator<char>(file), {}};
    ASSERT_FALSE(stored.empty());
    Message message;
    message.senderName = "Пётр Иванов";
    message.senderAddress = "petr@example.org";
    message.recipients = {"first@example.org", "second@example.org"};
    message.subject = "Отчёт за декабрь";
    message.body = "Добрый день!\nОтчёт во вложении.\n.\nС уважением,\nПётр";
    message.priority = 2;
    message.attachments = {folder_.Write("report.txt", "Quarterly figures\r\nline two\n"),
                           folder_.Write("data.bin", std::string(57, 'x'))};
    std::string text = ComposeText(message);

    const std::string oldBoundary = "----=_NextPart_000_000C_01C21C67F3F2CCA0";
    text = std::regex_replace(text, kBoundary, oldBoundary);
    text = std::regex_replace(text, kMessageId, "\r\n");
    text = std::regex_replace(text, std::regex("first@example.org, second"),
                              "first@example.org;second");
    text = std::regex_replace(text, std::regex("Encoding: 8bit"), "Encoding: 7bit");
    auto withoutDate = [](std::string t) {
        const auto [start, length] = DateValue(t);
        return t.replace(start, length, "<date>");
    };
    EXPECT_EQ(withoutDate(text), withoutDate(stored));
}

TEST_F(MessageComposerTest, BoundaryAndMessageIdAreNewForEveryMessage) {
    const std::string first = ComposeText(Message{});
    const std::string second = ComposeText(Message{});
    std::smatch firstBoundary, secondBoundary, firstId, secondId;
    ASSERT_TRUE(std::regex_search(first, firstBoundary, kBoundary));
    ASSERT_TRUE(std::regex_search(second, secondBoundary, kBoundary));
    ASSERT_TRUE(std::regex_search(first, firstId, kMessageId));
    ASSERT_TRUE(std::regex_search(second, secondId, kMessageId));
    EXPECT_NE(firstBoundary.str(), secondBoundary.str());
    EXPECT_NE(firstId.str(), secondId.str());
    EXPECT_NE(firstId.str().find("@localhost>"), std::string::npos) << firstId.str();
    // Date, then Message-ID.
    EXPECT_EQ(first.find("Message-ID: "), first.find("\r\n", first.find("\r\nDate: ") + 2) + 2);
}

TEST_F(MessageComposerTest, HeadersShowTheTexts) {
    struct Case {
        void (*change)(Message&);
        std::string header;  // one whole line, or folded lines
    };
    const Case cases[] = {
        {[](Message& m) { m.priority = 4; }, "X-Priority: 4"},
        {[](Message& m) { m.priority = 2; }, "X-Priority: 2"},
        {[](Message& m) { m.priority = -1; }, "X-Priority: -1"},
        {[](Message& m) { m.priority = 2147483647; }, "X-Priority: 2147483647"},
        {[](Message& m) { m.senderName = ""; }, "From: <quillpost@localhost > "},
        {[](Message& m) { m.senderAddress = ""; }, "From: =?windows-1251?B?UXVpbGxwb3N0?= < > "},
        {[](Message& m) { m.senderName = "Иван"; },
         "From: =?windows-1251?B?yOLg7Q==?= <quillpost@localhost > "},
        {[](Message& m) {
             m.recipients = {"a@b.c", "d@e.f", "g@h.i"};
         },
         "To: a@b.c, d@e.f, g@h.i"},
        {[](Message& m) { m.recipients = {""}; }, "To: "},
        {[](Message& m) { m.subject = ""; }, "Subject: "},
        {[](Message& m) { m.subject = "Тема письма"; },
         "Subject: =?windows-1251?B?0uXs4CDv6PH87OA=?="},
        // 42 bytes fill one word of 75 characters; the 43rd starts the next.
        {[](Message& m) {
             m.subject.clear();
             for (int i = 0; i < 42; ++i) {
                 m.subject += "я";
             }
         },
         "Subject: =?windows-1251?B?" + std::string(56, '/') + "?="},
        {[](Message& m) {
             m.subject.clear();
             for (int i = 0; i < 43; ++i) {
                 m.subject += "я";
             }
         },
         "Subject: =?windows-1251?B?" + std::string(56, '/') + "?=\r\n =?windows-1251?B?/w==?="},
        // In UTF-8 a word holds at most 45 bytes, of whole characters: 15 of 3 bytes.
        {[](Message& m) {
             m.subject.clear();
             for (int i = 0; i < 16; ++i) {
                 m.subject += "日";
             }
         },
         "Subject: =?utf-8?B?"
         "5pel5pel5pel5pel5pel5pel5pel5pel5pel5pel5pel5pel5pel5pel5pel?=\r\n =?utf-8?B?5pel?="},
    };
    for (const Case& c : cases) {
        Message message;
        c.change(message);
        EXPECT_NE(("\r\n" + Compose(message)).find("\r\n" + c.header + "\r\n"), std::string::npos)
            << c.header;
    }
}

// The message's header block: every line at most 998 bytes.
std::string CheckedHead(const std::string& message) {
    const std::string head = message.substr(0, message.find("\r\n\r\n") + 2);
    for (std::size_t start = 0, end; (end = head.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        EXPECT_LE(end - start, 998u) << head.substr(start, 40);
    }
    return head;
}

// The header lines unfolded: CR LF before a space removed.
std::string Unfolded(const std::string& head) {
    return std::regex_replace(head, std::regex("\r\n "), " ");
}

TEST_F(MessageComposerTest, LongHeadersFoldIntoLinesOfAt998Bytes) {
    Message manyRecipients;
    manyRecipients.recipients.clear();
    std::string to = "To:";
    for (int i = 0; i < 40; ++i) {
        manyRecipients.recipients.push_back(std::string(90, 'a' + i % 26) + "@mail.example");
        to += (i == 0 ? " " : ", ") + manyRecipients.recipients.back();
    }
    const std::string head = CheckedHead(ComposeText(manyRecipients));
    EXPECT_NE(head.find(",\r\n "), std::string::npos);
    EXPECT_NE(Unfolded(head).find("\r\n" + to + "\r\n"), std::string::npos) << head;

    // The longest address that fits, after a long name: it takes a line of its own.
    Message longAddress;
    longAddress.senderName = std::string(100, 'n');
    longAddress.senderAddress = std::string(988 - 13, 'a') + "@mail.example";
    const std::string text = CheckedHead(ComposeText(longAddress));
    EXPECT_NE(text.find("?=\r\n <" + longAddress.senderAddress + " > \r\n"), std::string::npos);
}

TEST_F(MessageComposerTest, AddressTooLongForAHeaderLineIsAnError) {
    const std::string tooLong = std::string(989 - 13, 'a') + "@mail.example";
    for (void (*change)(Message&, const std::string&) :
         {+[](Message&m, const std::string&a) { m.senderAddress = a; },
          +[](Message&m, const std::string&a) { m.recipients.push_back(a); }}) {
        Message message;
        change(message, tooLong);
        try {
            ComposeBytes(message);
            ADD_FAILURE() << "no error";
        } catch (const MessageError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Не удалось отправить письмо: адрес длиннее 988 символов не помещается в "
                      "строку заголовка.");
        }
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
        const std::size_t start =
            message.find("\r\n\r\n", message.find(kHeadAfterDate) + kHeadAfterDate.size()) + 4;
        EXPECT_EQ(message.substr(start), text + kClosing) << body;
    }
}

TEST_F(MessageComposerTest, TextPartIs7bitOnlyForAsciiAndQuotedPrintableForLongLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"Hello\r\nworld", "7bit"},
        {"Привет", "8bit"},
        {std::string(998, 'x') + "\r\nshort", "7bit"},
        {"short\r\n" + std::string(999, 'x'), "quoted-printable"},
        {[] {  // 998 characters: 1996 bytes of UTF-8, but 998 in windows-1251
             std::string line;
             for (int i = 0; i < 998; ++i) {
                 line += "ж";
             }
             return line;
         }(),
         "8bit"},
    };
    for (const auto& [body, encoding] : cases) {
        Message m;
        m.body = body;
        EXPECT_NE(Compose(m).find(kHeadAfterDate + encoding + "\r\n\r\n"), std::string::npos)
            << encoding << " for " << body.substr(0, 20);
    }
}

TEST_F(MessageComposerTest, OneCharacterOutsideWindows1251MakesTheWholeMessageUtf8) {
    const char* kGreek = "Ω";
    for (void (*change)(Message&) :
         {+[](Message& m) { m.senderName += "Ω"; }, +[](Message& m) { m.subject += "Ω"; },
          +[](Message& m) { m.body += "Ω"; }}) {
        Message m;
        m.body = "Привет ";
        change(m);
        const std::string text = Compose(m);
        EXPECT_NE(text.find("From: =?utf-8?B?"), std::string::npos) << text;
        EXPECT_NE(text.find("Subject: =?utf-8?B?"), std::string::npos) << text;
        EXPECT_NE(text.find("\tcharset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                            "Привет "),
                  std::string::npos)
            << text;
    }
    Message m;
    m.attachments = {folder_.Write(std::string(kGreek) + ".txt", "a")};
    const std::string text = Compose(m);
    EXPECT_NE(text.find("\tname=\"=?utf-8?B?zqkudHh0?=\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tfilename*=utf-8''%CE%A9.txt\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Subject: =?utf-8?B?VGVzdA==?="), std::string::npos) << text;
}

// RFC 6532: an address in UTF-8 stands in the headers as it is, and the message is UTF-8.
TEST_F(MessageComposerTest, AddressBeyondAsciiMakesTheWholeMessageUtf8) {
    for (void (*change)(Message&) :
         {+[](Message& m) { m.senderAddress = "иван@xn--80a1acny.xn--p1ai"; },
          +[](Message& m) { m.recipients.push_back("мария@xn--e1afmkfd.xn--p1ai"); }}) {
        Message m;
        m.senderName = "Иван";
        m.body = "Привет";
        change(m);
        const std::string text = Compose(m);
        EXPECT_NE(text.find("From: =?utf-8?B?"), std::string::npos) << text;
        EXPECT_NE(text.find("\tcharset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                            "Привет"),
                  std::string::npos)
            << text;
        const std::string address = m.recipients.size() > 2 ? m.recipients.back() : m.senderAddress;
        EXPECT_NE(text.find(address), std::string::npos) << text;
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
        {{{"отчёт.txt", "a"}},
         AttachmentHead("name=\"=?windows-1251?B?7vL3uPIudHh0?=\"",
                        "filename*=windows-1251''%EE%F2%F7%B8%F2.txt") +
             "YQ==\r\n"},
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
        TextPartPlace textPart;
        const Bytes bytes = ComposeMessage("Q", "q@localhost", "", {"a@b.c"}, "S", "Hi\n.dot", 3,
                                           attachments, &textPart);
        const std::size_t textPartEnd = textPart.End;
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

#include "message/tests/message_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace quillpost::testing {
namespace {

// The first count characters of the text repeated as often as needed.
std::string Characters(const std::string& text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; count > 0; i = (i + 1) % text.size()) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && out.size() > 0 && --count == 0) {
            break;
        }
        out.push_back(text[i]);
    }
    return out;
}

const std::string kCyrillic = "Съешь же ещё этих мягких французских булок, да выпей чаю. ";
const std::string kJapanese = "いろはにほへと、ちりぬるを。日本語のテキスト。";

MessageCase Case(std::string name, void (*change)(MessageCase&)) {
    MessageCase messageCase;
    messageCase.Name = std::move(name);
    change(messageCase);
    return messageCase;
}

}  // namespace

void PrintTo(const MessageCase& messageCase, std::ostream* out) {
    *out << messageCase.Name;
}

std::vector<MessageCase> MessageCases() {
    std::vector<MessageCase> cases = {
        Case("AsciiBodyIs7bit", [](MessageCase& c) { c.Body = "Hello, world.\r\nSecond line"; }),
        Case("CyrillicBodyIs8bit",
             [](MessageCase& c) {
                 c.Body = "Привет, мир.\r\nВторая строка\r\n";
                 c.TextEncoding = "8bit";
             }),
        Case("SeveralRecipientsWithoutTheDroppedPieces",
             [](MessageCase& c) {
                 c.MailTo =
                     "one@mail.example; two@mail.example, nobody@localhost;three@mail.example;";
                 c.Recipients = {"one@mail.example", "two@mail.example", "three@mail.example"};
             }),
        Case("SixtyRecipients",
             [](MessageCase& c) {
                 c.MailTo.clear();
                 c.Recipients.clear();
                 for (int i = 1; i <= 60; ++i) {
                     c.Recipients.push_back("recipient" + std::to_string(i) + "@mail.example");
                     c.MailTo += c.Recipients.back() + ";";
                 }
             }),
        Case("EmptyNameAndSubject",
             [](MessageCase& c) {
                 c.SenderName.clear();
                 c.Subject.clear();
             }),
        Case("AttachmentNamesInCyrillicWithQuoteAndBackslash",
             [](MessageCase& c) {
                 c.Attachments = {{"отчёт за год.txt", "report"},
                                  {"x\"; name=\"evil.exe", "quote"},
                                  {"back\\slash.txt", "backslash"},
                                  {Characters(kCyrillic, 120) + ".txt", "long"}};
             }),
        Case("GreekAttachmentName",
             [](MessageCase& c) {
                 c.Attachments = {{"Ελληνικά αρχεία.txt", "\x01\x02\xFF greek"}};
                 c.Charset = "utf-8";
             }),
        Case("JapaneseAttachmentName",
             [](MessageCase& c) {
                 c.Attachments = {{Characters(kJapanese, 60) + ".txt", "japanese"}};
                 c.Charset = "utf-8";
             }),
        Case("BodyHoldingAnotherMessagesBoundaryAndPartHeaders",
             [](MessageCase& c) {
                 c.Body =
                     "Before.\r\n"
                     "------=_NextPart_000_000C_01C21C67F3F2CCA0\r\n"
                     "Content-Type: application/octet-stream;\r\n"
                     "\tname=\"evil.exe\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n"
                     "Content-Disposition: attachment;\r\n"
                     "\tfilename=\"evil.exe\"\r\n"
                     "\r\n"
                     "TVqQAAMAAAAEAAAA\r\n"
                     "------=_NextPart_000_000C_01C21C67F3F2CCA0--\r\n"
                     "After.";
             }),
        Case("BodyWithA5000ByteLine",
             [](MessageCase& c) {
                 c.Body = "Short line.\r\n" + Characters("Строка = line\t with spaces ", 5000) +
                          " \r\n.\r\nEnd with a space ";
                 c.TextEncoding = "quoted-printable";
             }),
        Case("BodySubjectAndNameOutsideWindows1251",
             [](MessageCase& c) {
                 c.SenderName = "Zoë Ελένη 🐱";
                 c.Subject = "Résumé ✓ 😀 и по-русски";
                 c.Body = "Ελληνικά, 日本語, emoji 😀.\r\nКириллица и € из windows-1251.";
                 c.Charset = "utf-8";
                 c.TextEncoding = "8bit";
             }),
        Case("DotLinesInTheBody", [](MessageCase& c) { c.Body = ".\r\n..two\r\n.three"; }),
    };
    for (std::size_t length : {10, 60, 200, 1000}) {
        MessageCase subject;
        subject.Name = "CyrillicSubjectOf" + std::to_string(length) + "Characters";
        subject.Subject = Characters(kCyrillic, length);
        cases.push_back(subject);
        MessageCase name;
        name.Name = "CyrillicNameOf" + std::to_string(length) + "Characters";
        name.SenderName = Characters(kCyrillic, length);
        cases.push_back(name);
    }
    MessageCase japanese;
    japanese.Name = "JapaneseSubjectAndNameOf200Characters";
    japanese.Subject = japanese.SenderName = Characters(kJapanese, 200);
    japanese.Charset = "utf-8";
    cases.push_back(japanese);
    return cases;
}

void ExpectReadAsPutIn(const MessageCase& messageCase, const ReadMessage& read) {
    EXPECT_EQ(read.FromName, messageCase.SenderName);
    EXPECT_EQ(read.FromAddresses, std::vector<std::string>{messageCase.SenderAddress});
    EXPECT_EQ(read.To, messageCase.Recipients);
    EXPECT_EQ(read.Subject, messageCase.Subject);
    EXPECT_TRUE(std::regex_match(read.MessageId, std::regex("<[0-9a-f]{32}@localhost>")))
        << read.MessageId;
    EXPECT_FALSE(read.Date.empty());
    EXPECT_LE(read.LongestLine, 998u);
    EXPECT_LE(read.LongestWord, 75u);
    // The name parameter of a file name that is not plain ASCII holds encoded words in quotes, as
    // the readers that know no RFC 2231 expect; Python's reader decodes them and notes it.
    const std::vector<std::string> allowed = {
        "content-type: InvalidHeaderDefect: encoded word inside quoted string",
        "content-type: InvalidHeaderDefect: missing trailing whitespace after encoded-word"};
    for (const std::string& defect : read.Defects) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), defect), allowed.end()) << defect;
    }

    ASSERT_EQ(read.Parts.size(), 1 + messageCase.Attachments.size());
    const ReadMessage::Part& text = read.Parts[0];
    EXPECT_EQ(text.ContentType, "text/plain");
    EXPECT_EQ(text.Charset, messageCase.Charset);
    EXPECT_EQ(text.TransferEncoding, messageCase.TextEncoding);
    // The body's own CR LF, and with no attachment the second of the two empty lines before the
    // closing boundary line.
    EXPECT_EQ(text.Content,
              messageCase.Body + (messageCase.Attachments.empty() ? "\r\n\r\n" : "\r\n"));
    for (std::size_t i = 0; i < messageCase.Attachments.size(); ++i) {
        const auto& [name, content] = messageCase.Attachments[i];
        const ReadMessage::Part& part = read.Parts[i + 1];
        EXPECT_EQ(part.ContentType, "application/octet-stream") << name;
        EXPECT_EQ(part.TransferEncoding, "base64") << name;
        EXPECT_EQ(part.Name, name);
        EXPECT_EQ(part.FileName, name);
        EXPECT_EQ(part.Content, content) << name;
    }
}

}  // namespace quillpost::testing

#include "mail_sender/smtp_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpost {
namespace {

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Where the pieces are cut is no part of the text that goes out, so byte comparisons join them
// first.
std::string Joined(const std::vector<Bytes>& pieces) {
    std::string all;
    for (const Bytes& piece : pieces) {
        all.append(piece.begin(), piece.end());
    }
    return all;
}

// EHLO's name: a fully qualified one, else the address literal (RFC 5321, section 4.1.4).
TEST(SmtpCommandsTest, ClientNameIsFullyQualifiedOrAnAddressLiteral) {
    EXPECT_EQ(ClientName("mail.example.org", "192.0.2.7"), "mail.example.org");
    EXPECT_EQ(ClientName("localhost", "127.0.0.1"), "[127.0.0.1]");
    EXPECT_EQ(ClientName("vm", "127.0.0.1"), "[127.0.0.1]");
    EXPECT_EQ(ClientName("127.0.0.1", "127.0.0.1"), "[127.0.0.1]");
    EXPECT_EQ(ClientName("", "10.0.0.2"), "[10.0.0.2]");
}

TEST(SmtpCommandsTest, CommandsAreByteExact) {
    EXPECT_EQ(HeloCommand("host.local"), "HELO host.local\r\n");
    EXPECT_EQ(EhloCommand("host.local"), "EHLO host.local\r\n");
    EXPECT_EQ(MailFromCommand("a@b.c"), "MAIL FROM:<a@b.c>\r\n");
    EXPECT_EQ(MailFromCommand("и@b.c", EnvelopeText::Utf8), "MAIL FROM:<и@b.c> SMTPUTF8\r\n");
    EXPECT_EQ(MailFromCommand("a@b.c", EnvelopeText::Ascii, 1234),
              "MAIL FROM:<a@b.c> SIZE=1234\r\n");
    EXPECT_EQ(MailFromCommand("и@b.c", EnvelopeText::Utf8, 0, BodyType::EightBitMime),
              "MAIL FROM:<и@b.c> SIZE=0 BODY=8BITMIME SMTPUTF8\r\n");
    EXPECT_EQ(MailFromCommand("a@b.c", EnvelopeText::Ascii, std::nullopt, BodyType::EightBitMime),
              "MAIL FROM:<a@b.c> BODY=8BITMIME\r\n");
    EXPECT_EQ(RcptToCommand("d@e.f"), "RCPT TO:<d@e.f>\r\n");
    EXPECT_EQ(RcptToCommand(""), "RCPT TO:<>\r\n");
    EXPECT_EQ(kAuthLoginCommand, "AUTH LOGIN\r\n");
    EXPECT_EQ(kDataCommand, "DATA\r\n");
    EXPECT_EQ(kEndOfData, "\r\n.\r\n");
    EXPECT_EQ(kQuitCommand, "QUIT\r\n");
    EXPECT_EQ(kStartTlsCommand, "STARTTLS\r\n");
    // RFC 4616's example, and a login and password in UTF-8.
    EXPECT_EQ(AuthPlainCommand("tim", "tanstaaftanstaaf"),
              "AUTH PLAIN AHRpbQB0YW5zdGFhZnRhbnN0YWFm\r\n");
    EXPECT_EQ(AuthPlainCommand("юзер", "пароль"),
              "AUTH PLAIN ANGO0LfQtdGAANC/0LDRgNC+0LvRjA==\r\n");
}

TEST(SmtpCommandsTest, ReplyCodeReadsTheFirstThreeCharacters) {
    // Three characters are read, so "2501" gives 250. Blanks among them are skipped: "5 5" gives
    // 55 and " 25 x" gives 25. Text without a number gives 0, and the type is double because "2.5
    // x" reads as 2.5.
    const struct {
        std::string_view reply;
        double code;
    } cases[] = {
        {"250 ok\r\n", 250}, {"2501\r\n", 250}, {"354", 354},   {"25", 25},   {"", 0},
        {"hello\r\n", 0},    {" 25 x", 25},     {"2.5 x", 2.5}, {"-42", -42}, {"5 5", 55},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplyCode(c.reply), c.code) << c.reply;
    }
}

TEST(SmtpCommandsTest, ContinuationLinesHaveThreeDigitsAndAHyphen) {
    EXPECT_TRUE(IsContinuationLine("250-SIZE 1000"));
    EXPECT_TRUE(IsContinuationLine("220-"));
    EXPECT_FALSE(IsContinuationLine("250 ok"));
    EXPECT_FALSE(IsContinuationLine("250"));
    EXPECT_FALSE(IsContinuationLine("25-x"));
    EXPECT_FALSE(IsContinuationLine("abc-def"));
    EXPECT_FALSE(IsContinuationLine(""));
}

TEST(SmtpCommandsTest, DotStuffingDoublesEveryLeadingDot) {
    // A dot is doubled only as the first character of the message or right after a line feed, with
    // or without a carriage return before it. In "a.b\r\n .c\r\n" neither dot leads its line, so
    // nothing is added.
    const struct {
        std::string_view message;
        std::string_view sent;
    } cases[] = {
        {"", ""},
        {"plain\r\nlines\r\n", "plain\r\nlines\r\n"},
        {".\r\n", "..\r\n"},
        {"a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n"},
        {"..x\r\n", "...x\r\n"},
        {"a.b\r\n .c\r\n", "a.b\r\n .c\r\n"},
        {".a\r\nb\r\n.c\r\nd\r\n", "..a\r\nb\r\n..c\r\nd\r\n"},
        {"x\r\n.", "x\r\n.."},
        {"x\n.y\n", "x\n..y\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Joined(DotStuffedPieces(ToBytes(c.message))), c.sent) << c.message;
    }
}

TEST(SmtpCommandsTest, MessageWithoutDottedLinesIsMovedNotCopied) {
    Bytes message = ToBytes("Subject: x\r\n\r\nbody\r\n");
    // Taken before the move, since message gives up its buffer afterwards. The same address in the
    // piece shows that no bytes were copied.
    const uint8_t* storage = message.data();
    std::vector<Bytes> pieces = DotStuffedPieces(std::move(message));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].data(), storage);
}

// The 26 bytes grow by two dots to 28. The first piece takes the two bytes that no longer fit, and
// the second fills the old buffer exactly. "attachment lines" starts at offset 8 before and after,
// so a long tail is never shifted.
TEST(SmtpCommandsTest, TailAfterTheLastDottedLineStaysInTheMessageBuffer) {
    Bytes message = ToBytes(".a\r\n.b\r\nattachment lines\r\n");
    const uint8_t* storage = message.data();
    std::vector<Bytes> pieces = DotStuffedPieces(std::move(message));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(std::string(pieces[0].begin(), pieces[0].end()), "..");
    EXPECT_EQ(std::string(pieces[1].begin(), pieces[1].end()), "a\r\n..b\r\nattachment lines\r\n");
    EXPECT_EQ(pieces[1].data(), storage);
}

TEST(SmtpCommandsTest, LinesFromTheGivenEndOnAreNeitherScannedNorStuffed) {
    const std::string head = "a\r\n.b\r\n";
    Bytes message = ToBytes(head + ".not looked at\r\n");
    const uint8_t* storage = message.data();
    // The scan ends at byte 7, where the line ".not looked at" begins, so its dot stays single. An
    // end of 0 stuffs nothing, and an end of 100 in a message of 4 bytes means the whole message.
    std::vector<Bytes> pieces = DotStuffedPieces(std::move(message), head.size());
    EXPECT_EQ(Joined(pieces), "a\r\n..b\r\n.not looked at\r\n");
    EXPECT_EQ(pieces.back().data(), storage);
    EXPECT_EQ(Joined(DotStuffedPieces(ToBytes(".x\r\n"), 0)), ".x\r\n");
    EXPECT_EQ(Joined(DotStuffedPieces(ToBytes(".x\r\n"), 100)), "..x\r\n");
}

}  // namespace
}  // namespace quillpost

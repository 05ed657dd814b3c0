// What servers that keep to the letter expect over EHLO: the message's size on MAIL FROM and a
// message over the announced SIZE never offered, BODY=8BITMIME for 8-bit text and
// quoted-printable text where 8BITMIME is not offered, QUIT after a refusal, and envelope
// domains without a trailing dot.
#include <gtest/gtest.h>

#include <string>

#include "mail_sender/smtp.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "test_support/scripted_smtp_server.h"

namespace quillpost {
namespace {

using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;

constexpr const char* kAuthenticated = R"(
    C: AUTH LOGIN
    S: 334 VXNlcm5hbWU6
    C: dXNlcg==
    S: 334 UGFzc3dvcmQ6
    C: c2VjcmV0
    S: 235 ok
)";

constexpr const char* kRecipientsAndData = R"(
    C: RCPT TO:<first@mail.test>
    S: 250 ok
    C: RCPT TO:<second@mail.test>
    S: 250 ok
    C: DATA
    S: 354 go ahead
    C: <message>
    S: 250 queued
    C: QUIT
    S: 221 bye
)";

struct Case {
    const char* Name;
    std::string Transcript;
    std::string Error;         // a part of ErrorSend's text; empty when the message is sent
    std::string MessageHolds;  // a part of the message as it went out
    std::string MailTo = "first@mail.test; second@mail.test";
};

class SmtpStrictServerTest : public ::testing::TestWithParam<Case> {};

TEST_P(SmtpStrictServerTest, GetsWhatItExpects) {
    const Case& c = GetParam();
    ScriptedSmtpServer server(c.Transcript);
    SMTP smtp;
    SmtpEventLog log(smtp);
    testing::Address(smtp, server.Port());
    smtp.MailTo = c.MailTo;
    smtp.AuthLogin = "user";
    smtp.AuthPassword = "secret";
    std::string error;
    bool sent = false;
    smtp.Events.ErrorSend = [&error](const std::string& text) { error = text; };
    smtp.Events.Sent = [&sent] { sent = true; };

    smtp.Send();
    const std::string transcript = "\nTranscript:\n" + server.Transcript();
    ASSERT_TRUE(testing::RunLoopUntil([&] { return testing::Settled(smtp, server); }))
        << transcript;
    EXPECT_TRUE(server.Matched()) << transcript;
    if (c.Error.empty()) {
        EXPECT_TRUE(sent) << transcript;
        EXPECT_EQ(error, "");
    } else {
        EXPECT_FALSE(sent);
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
    EXPECT_NE(server.Message().find(c.MessageHolds), std::string::npos) << server.Message();
}

// "Текст" in windows-1251.
constexpr const char* kEightBitText =
    "Content-Transfer-Encoding: 8bit\r\n\r\n\xD2\xE5\xEA\xF1\xF2\r\n";
constexpr const char* kQuotedText =
    "Content-Transfer-Encoding: quoted-printable\r\n\r\n=D2=E5=EA=F1=F2\r\n";

INSTANTIATE_TEST_SUITE_P(
    Servers, SmtpStrictServerTest,
    ::testing::Values(Case{"SizeAndBodyDeclaredOneCommandAReplyWithoutPipelining", std::string(R"(
            S: 220 ready
            C: EHLO *
            S: 250-localhost<CRLF>250-SIZE 100000<CRLF>250-8BITMIME<CRLF>250 AUTH LOGIN
        )") + kAuthenticated + R"(
            C: MAIL FROM:<sender@mail.test> SIZE=*
            S: 250 ok
        )" + kRecipientsAndData,
                           "", kEightBitText},
                      Case{"EightBitTextGoesQuotedPrintableWithout8BitMime", std::string(R"(
            S: 220 ready
            C: EHLO *
            S: 250-localhost<CRLF>250 AUTH LOGIN
        )") + kAuthenticated + R"(
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
        )" + kRecipientsAndData,
                           "", kQuotedText},
                      Case{"MessageOverTheSizeIsRefusedBeforeMailFrom", std::string(R"(
            S: 220 ready
            C: EHLO *
            S: 250-localhost<CRLF>250-SIZE 100<CRLF>250 AUTH LOGIN
        )") + kAuthenticated + R"(
            C: QUIT
        )",
                           "больше, чем принимает сервер (100 байт)", ""},
                      Case{"RefusedRecipientGetsQuit", std::string(R"(
            S: 220 ready
            C: EHLO *
            S: 250-localhost<CRLF>250 AUTH LOGIN
        )") + kAuthenticated + R"(
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<first@mail.test>
            S: 550 5.1.1 no such user
            C: QUIT
            S: 221 bye
        )",
                           "Сервер не принял получателя «first@mail.test»", ""},
                      Case{"TrailingDotOfADomainIsDropped", std::string(R"(
            S: 220 ready
            C: EHLO *
            S: 250-localhost<CRLF>250 AUTH LOGIN
        )") + kAuthenticated + R"(
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<ivan@xn--e1afmkfd.xn--p1ai>
            S: 250 ok
            C: DATA
            S: 354 go ahead
            C: <message>
            S: 250 queued
            C: QUIT
            S: 221 bye
        )",
                           "", "To: ivan@xn--e1afmkfd.xn--p1ai\r\n", "ivan@пример.рф."}),
    [](const auto& info) { return std::string(info.param.Name); });

// SIZE= gives the message's size as it is (RFC 1870, section 3): the data less the end of data.
TEST(SmtpStrictServerSizeTest, SizeIsTheMessagesOwn) {
    ScriptedSmtpServer server(std::string(R"(
        S: 220 ready
        C: EHLO *
        S: 250-localhost<CRLF>250-SIZE<CRLF>250-8BITMIME<CRLF>250 AUTH LOGIN
    )") + kAuthenticated + R"(
        C: MAIL FROM:<sender@mail.test> SIZE=*
        S: 250 ok
    )" + kRecipientsAndData);
    SMTP smtp;
    testing::Address(smtp, server.Port());
    smtp.AuthLogin = "user";
    smtp.AuthPassword = "secret";
    smtp.Send();
    ASSERT_TRUE(testing::RunLoopUntil([&] { return testing::Settled(smtp, server); }));
    ASSERT_TRUE(server.Matched()) << server.Transcript();
    const std::size_t size = server.Message().size() - std::string_view("\r\n.\r\n").size();
    EXPECT_NE(server.Transcript().find("SIZE=" + std::to_string(size) + " BODY=8BITMIME\\r\\n"),
              std::string::npos)
        << server.Transcript();
}

}  // namespace
}  // namespace quillpost

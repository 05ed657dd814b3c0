// What servers that keep to the letter expect over EHLO: the message's size on MAIL FROM and a
// message over the announced SIZE never offered, BODY=8BITMIME for 8-bit text and
// quoted-printable text where 8BITMIME is not offered, QUIT after a refusal, and envelope
// domains without a trailing dot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/tests/smtp_conversation.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "test_support/scripted_smtp_server.h"

namespace quillpost {
namespace {

using testing::AuthenticatedDialogueOffering;
using testing::Exchange;
using testing::Lines;
using testing::ScriptedSmtpServer;

constexpr const char* kMailFrom = "MAIL FROM:<sender@mail.test>";

// The exchanges before `end` of the authenticated dialogue with those extensions and that
// MAIL FROM, then the last lines.
std::string Transcript(const std::vector<Exchange>& dialogue, std::size_t end = SIZE_MAX,
                       std::string last = "") {
    testing::Conversation conversation;
    testing::Append(conversation, dialogue, 0, std::min(end, dialogue.size()));
    return conversation.transcript + last;
}

struct Case {
    const char* Name;
    std::string Transcript;
    std::string Error;         // a part of ErrorSend's text; empty when the message is sent
    std::string MessageHolds;  // a part of the message as it went out
    std::string MailTo = "first@mail.test; second@mail.test";
};

// The transcript played and the host's ErrorSend, or "" once Sent came.
std::string Play(ScriptedSmtpServer& server, const std::string& mailTo) {
    SMTP smtp;
    testing::Address(smtp, server.Port());
    smtp.MailTo = mailTo;
    smtp.AuthLogin = "user";
    smtp.AuthPassword = "secret";
    std::string outcome = "nothing";
    smtp.Events.ErrorSend = [&outcome](const std::string& text) { outcome = text; };
    smtp.Events.Sent = [&outcome] { outcome.clear(); };
    smtp.Send();
    EXPECT_TRUE(testing::RunLoopUntil([&] { return testing::Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    return outcome;
}

class SmtpStrictServerTest : public ::testing::TestWithParam<Case> {};

TEST_P(SmtpStrictServerTest, GetsWhatItExpects) {
    const Case& c = GetParam();
    ScriptedSmtpServer server(c.Transcript);
    const std::string outcome = Play(server, c.MailTo);
    if (c.Error.empty()) {
        EXPECT_EQ(outcome, "");
    } else {
        EXPECT_NE(outcome.find(c.Error), std::string::npos) << outcome;
    }
    EXPECT_NE(server.Message().find(c.MessageHolds), std::string::npos) << server.Message();
}

std::vector<Case> Cases() {
    std::vector<Exchange> trailingDot = AuthenticatedDialogueOffering({}, kMailFrom);
    trailingDot[5].client = {"RCPT TO:<ivan@xn--e1afmkfd.xn--p1ai>"};
    return {
        {"SizeAndBodyDeclaredOneCommandAReplyWithoutPipelining",
         Transcript(AuthenticatedDialogueOffering({"250-SIZE 100000", "250-8BITMIME"},
                                                  "MAIL FROM:<sender@mail.test> SIZE=*")),
         "", "Content-Transfer-Encoding: 8bit\r\n\r\n\xD2\xE5\xEA\xF1\xF2\r\n"},  // "Текст"
        {"EightBitTextGoesQuotedPrintableWithout8BitMime",
         Transcript(AuthenticatedDialogueOffering({}, kMailFrom)), "",
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n=D2=E5=EA=F1=F2\r\n"},
        {"MessageOverTheSizeIsRefusedBeforeMailFrom",
         Transcript(AuthenticatedDialogueOffering({"250-SIZE 100"}, kMailFrom), 4,
                    "S: 235 ok\nC: QUIT\n"),
         "больше, чем принимает сервер (100 байт)", ""},
        {"RefusedRecipientGetsQuit",
         Transcript(AuthenticatedDialogueOffering({}, kMailFrom), 6,
                    "S: 550 5.1.1 no such user\nC: QUIT\nS: 221 bye\n"),
         "Сервер не принял получателя «first@mail.test»", ""},
        {"TrailingDotOfADomainIsDropped", Transcript(trailingDot), "",
         "To: ivan@xn--e1afmkfd.xn--p1ai, second@mail.test\r\n",
         "ivan@пример.рф.; second@mail.test"},
    };
}

INSTANTIATE_TEST_SUITE_P(Servers, SmtpStrictServerTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// SIZE= gives the message's size as it is (RFC 1870, section 3): the data less the end of data.
TEST(SmtpStrictServerSizeTest, SizeIsTheMessagesOwn) {
    ScriptedSmtpServer server(Transcript(AuthenticatedDialogueOffering(
        {"250-SIZE", "250-8BITMIME"}, "MAIL FROM:<sender@mail.test> SIZE=*")));
    ASSERT_EQ(Play(server, "first@mail.test; second@mail.test"), "");
    const std::size_t size = server.Message().size() - std::string_view("\r\n.\r\n").size();
    EXPECT_NE(server.Transcript().find("SIZE=" + std::to_string(size) + " BODY=8BITMIME\\r\\n"),
              std::string::npos)
        << server.Transcript();
}

}  // namespace
}  // namespace quillpost

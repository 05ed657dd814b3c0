// Sends to a real SMTP server process (aiosmtpd) and compares what it captured with what the
// composer produced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "message/tests/mime_reader.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::CaptureSmtpServer;
using testing::RunLoopUntil;
using testing::SmtpEventLog;

struct RealSend {
    const char* name;
    std::string server;  // a name is looked up in /etc/hosts, never through DNS
    std::string login;
    std::string password;
    std::vector<std::string> recipients;
};

void PrintTo(const RealSend& send, std::ostream* out) {
    *out << send.name;
}

class SmtpRealServerTest : public ::testing::TestWithParam<RealSend> {};

TEST_P(SmtpRealServerTest, ServerReceivesTheComposedMessage) {
    const RealSend& send = GetParam();
    // A folder of its own: the same test may run at the same time from another build.
    const testing::TemporaryFolder folder;
    const std::string attachment =
        folder.Write("attachment.bin", std::string_view("\0\1\2.\r\n.attachment", 17));

    CaptureSmtpServer server("user", "secret");
    SMTP smtp;
    SmtpEventLog log(smtp);
    smtp.MailServer = send.server;
    smtp.MailServerPort = server.Port();
    smtp.MailFrom = "sender@mail.test";
    smtp.MailFromName = "Отправитель";
    smtp.AuthLogin = send.login;
    smtp.AuthPassword = send.password;
    smtp.MailSubject = "Проверка";
    smtp.MailBody = "Строка\r\n.\r\n..две точки\nпоследняя";
    for (const std::string& recipient : send.recipients) {
        smtp.MailTo += recipient + "; ";
    }
    smtp.Attachments = {attachment};
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const std::string composed(smtp.MessageText().begin(), smtp.MessageText().end());

    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] {
        return smtp.StatusText() == StepText(Step::Closed) && smtp.Winsock1().State() == sckClosed;
    }));
    EXPECT_EQ(log.WithoutProgress().back(), "status: " + std::string(StepText(Step::Closed)));
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), "sent"), log.Lines().end())
        << ::testing::PrintToString(log.Lines());

    const std::vector<CaptureSmtpServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const CaptureSmtpServer::Message& message = messages[0];
    EXPECT_EQ(message.From, "sender@mail.test");
    EXPECT_EQ(message.To, send.recipients);
    // The data ends with the message's own CR LF and the empty line before the final ".".
    EXPECT_EQ(testing::WithoutDateLine(message.Data), testing::WithoutDateLine(composed + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Sends, SmtpRealServerTest,
    ::testing::Values(
        RealSend{"plain", "127.0.0.1", "", "", {"first@mail.test", "second@mail.test"}},
        RealSend{"authenticated", "localhost", "user", "secret", {"only@mail.test"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An address in Cyrillic: the domains as A-labels, the local parts in UTF-8 (RFC 6531, 6532).
class SmtpUtf8RealServerTest : public ::testing::Test {
  protected:
    void Send(uint16_t port) {
        smtp_.MailServer = "127.0.0.1";
        smtp_.MailServerPort = port;
        smtp_.MailFrom = "иван@почта.рф";
        smtp_.MailFromName = "Иван";
        smtp_.MailTo = "мария@пример.рф; info@Пример.РФ";
        smtp_.MailSubject = "Проверка";
        smtp_.MailBody = "Привет";
        smtp_.Send();
        EXPECT_TRUE(RunLoopUntil([&] {
            return smtp_.StatusText() == StepText(Step::Closed) &&
                   smtp_.Winsock1().State() == sckClosed;
        }));
    }

    SMTP smtp_;
    SmtpEventLog log_{smtp_};
};

TEST_F(SmtpUtf8RealServerTest, ServerWithSmtpUtf8GetsTheAddressesInUtf8) {
    CaptureSmtpServer server(CaptureSmtpServer::Utf8Addresses::Offered);
    Send(server.Port());
    EXPECT_NE(std::find(log_.Lines().begin(), log_.Lines().end(), "sent"), log_.Lines().end())
        << ::testing::PrintToString(log_.Lines());
    const std::vector<CaptureSmtpServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Greeting.starts_with("ehlo ")) << messages[0].Greeting;
    EXPECT_EQ(messages[0].From, "иван@xn--80a1acny.xn--p1ai");
    const std::vector<std::string> recipients = {"мария@xn--e1afmkfd.xn--p1ai",
                                                 "info@xn--e1afmkfd.xn--p1ai"};
    EXPECT_EQ(messages[0].To, recipients);
    const testing::ReadMessage read = testing::ReadWithPython(messages[0].Data);
    EXPECT_EQ(read.FromName, "Иван");
    EXPECT_EQ(read.FromAddresses, std::vector<std::string>{"иван@xn--80a1acny.xn--p1ai"});
    EXPECT_EQ(read.To, recipients);
    // Python's reader notes a local part beyond ASCII in From and To, which RFC 6532 allows;
    // nothing else may be amiss.
    for (const std::string& defect : read.Defects) {
        EXPECT_TRUE((defect.starts_with("from: ") || defect.starts_with("to: ")) &&
                    (defect.find("NonASCIILocalPartDefect") != std::string::npos ||
                     defect.find("UndecodableBytesDefect") != std::string::npos))
            << defect;
    }
    ASSERT_EQ(read.Parts.size(), 1u);
    EXPECT_EQ(read.Parts[0].Charset, "utf-8");
    EXPECT_TRUE(read.Parts[0].Content.starts_with("Привет\r\n")) << read.Parts[0].Content;
}

TEST_F(SmtpUtf8RealServerTest, ServerWithoutSmtpUtf8IsToldNothingAndTheUserWhy) {
    CaptureSmtpServer server;
    Send(server.Port());
    EXPECT_EQ(log_.WithoutProgress(),
              (std::vector<std::string>{
                  "status: " + std::string(StepText(Step::Identifying)),
                  "error: Не удалось отправить письмо: этот сервер не принимает адрес "
                  "«иван@почта.рф» (он не поддерживает SMTPUTF8).",
                  "status: " + std::string(StepText(Step::Closed))}));
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_FALSE(smtp_.Busy);
}

}  // namespace
}  // namespace quillpost

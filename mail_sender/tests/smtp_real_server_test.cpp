// Sends to a real SMTP server process (aiosmtpd) and compares what it captured with what the
// composer produced.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"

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
    const std::string attachment = ::testing::TempDir() + "smtp_real_server_" + send.name + ".bin";
    std::ofstream(attachment, std::ios::binary) << std::string("\0\1\2.\r\n.attachment", 17);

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
        return smtp.StatusText() == smtp_step::Closed && smtp.Winsock1().State() == sckClosed;
    }));
    EXPECT_EQ(log.WithoutProgress().back(), "status: " + std::string(smtp_step::Closed));
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), "sent"), log.Lines().end())
        << ::testing::PrintToString(log.Lines());

    const std::vector<CaptureSmtpServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const CaptureSmtpServer::Message& message = messages[0];
    EXPECT_EQ(message.From, "sender@mail.test");
    EXPECT_EQ(message.To, send.recipients);
    // The data ends with the message's own CR LF and the empty line before the final ".".
    EXPECT_EQ(testing::WithoutDateLine(message.Data), testing::WithoutDateLine(composed + "\r\n"));
    std::remove(attachment.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Sends, SmtpRealServerTest,
    ::testing::Values(
        RealSend{"plain", "127.0.0.1", "", "", {"first@mail.test", "second@mail.test"}},
        RealSend{"authenticated", "localhost", "user", "secret", {"only@mail.test"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillpost

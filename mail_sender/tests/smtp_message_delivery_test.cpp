// Sends each message of the table to a real SMTP server process (aiosmtpd) and reads what it
// received back with a real MIME reader.
#include <gtest/gtest.h>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "message/tests/message_cases.h"
#include "message/tests/mime_reader.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::CaptureSmtpServer;
using testing::MessageCase;

class SmtpMessageDeliveryTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SmtpMessageDeliveryTest, ServerAcceptsTheMessageAndItReadsAsPutIn) {
    const MessageCase& c = GetParam();
    const testing::TemporaryFolder folder;
    CaptureSmtpServer server;
    SMTP smtp;
    const testing::SmtpEventLog log(smtp);
    smtp.MailServer = "127.0.0.1";
    smtp.MailServerPort = server.Port();
    smtp.MailFromName = c.SenderName;
    smtp.MailFrom = c.SenderAddress;
    smtp.MailTo = c.MailTo;
    smtp.MailSubject = c.Subject;
    smtp.MailBody = c.Body;
    for (const auto& [name, content] : c.Attachments) {
        smtp.Attachments.push_back(folder.Write(name, content));
    }
    smtp.Send();
    ASSERT_TRUE(testing::RunLoopUntil([&] {
        return smtp.StatusText() == StepText(Step::Closed) && smtp.Winsock1().State() == sckClosed;
    }));
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), "sent"), log.Lines().end())
        << ::testing::PrintToString(log.Lines());

    const std::vector<CaptureSmtpServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].To, c.Recipients);
    testing::ExpectReadAsPutIn(c, testing::ReadWithPython(messages[0].Data));
}

INSTANTIATE_TEST_SUITE_P(Table, SmtpMessageDeliveryTest,
                         ::testing::ValuesIn(testing::MessageCases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace quillpost

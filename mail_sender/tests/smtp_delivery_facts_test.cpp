// What the host may know about a delivery: whether the end of data has gone out (after which an
// Abort may leave a delivered letter), the message as the server accepted it and its reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::CaptureSmtpServer;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;

constexpr const char* kUnansweredData = R"(
    S: 220 ready
    C: HELO *
    S: 250 hello
    C: MAIL FROM:<sender@mail.test>
    S: 250 ok
    C: RCPT TO:<only@mail.test>
    S: 250 ok
    C: DATA
    S: 354 go
    C: <message>
    P: 3
)";

TEST(SmtpDeliveryFactsTest, EndOfDataSentComesOnlyOnceTheWholeMessageHasGoneOut) {
    const testing::TemporaryFolder folder;
    ScriptedSmtpServer server(kUnansweredData);
    SMTP smtp;
    SmtpEventLog log(smtp);
    testing::Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    smtp.Attachments = {folder.Write("large.bin", std::string(4 << 20, 'x'))};
    std::vector<bool> atSteps;
    const auto logStatus = smtp.Events.StatusChange;
    smtp.Events.StatusChange = [&](const std::string& text) {
        logStatus(text);
        atSteps.push_back(smtp.EndOfDataSent());
    };
    int partsBeforeTheEnd = 0;
    smtp.Events.MessageProgress = [&](int64_t sent, int64_t total) {
        if (sent < total) {
            ++partsBeforeTheEnd;
            EXPECT_FALSE(smtp.EndOfDataSent()) << sent << " of " << total;
        }
    };
    smtp.Send();
    ASSERT_TRUE(RunLoopUntil([&] { return smtp.EndOfDataSent(); }));
    EXPECT_GT(partsBeforeTheEnd, 0);
    EXPECT_EQ(atSteps, std::vector<bool>(atSteps.size(), false));
    EXPECT_EQ(smtp.StatusText(), StepText(Step::SendingMessage));

    // The server has the whole message and has not answered: an Abort now may leave it delivered.
    smtp.Abort();
    EXPECT_TRUE(smtp.EndOfDataSent());
    EXPECT_EQ(smtp.StatusText(), StepText(Step::Closed));
    EXPECT_TRUE(RunLoopUntil([&] { return server.Done(); }));
    EXPECT_TRUE(server.Message().ends_with("\r\n.\r\n")) << server.Transcript();

    // The next dialogue starts without it.
    ScriptedSmtpServer refusing("S: 554 go away\n");
    smtp.MailServerPort = refusing.Port();
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return refusing.Done() && !smtp.Busy; }));
    EXPECT_FALSE(smtp.EndOfDataSent());
}

TEST(SmtpDeliveryFactsTest, AbortDuringTheDataLeavesEndOfDataUnsent) {
    const testing::TemporaryFolder folder;
    ScriptedSmtpServer server(R"(
        S: 220 ready
        C: HELO *
        S: 250 hello
        C: MAIL FROM:<sender@mail.test>
        S: 250 ok
        C: RCPT TO:<only@mail.test>
        S: 250 ok
        C: DATA
        S: 354 go
        C: <part>
        W:
    )");
    SMTP smtp;
    testing::Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    smtp.Attachments = {folder.Write("large.bin", std::string(16 << 20, 'x'))};
    bool someSent = false;
    smtp.Events.MessageProgress = [&](int64_t sent, int64_t) { someSent = sent > 0; };
    smtp.Send();
    ASSERT_TRUE(RunLoopUntil([&] { return someSent; }));
    smtp.Abort();
    EXPECT_FALSE(smtp.EndOfDataSent());
}

TEST(SmtpDeliveryFactsTest, SentMessageIsWhatTheServerStored) {
    CaptureSmtpServer server;
    SMTP smtp;
    SmtpEventLog log(smtp);
    testing::Address(smtp, server.Port());
    smtp.MailBody = "first\r\n.\r\n..two dots\r\nlast";
    EXPECT_TRUE(smtp.SentMessage().empty());
    bool sentSeen = false;
    smtp.Events.Sent = [&] {
        sentSeen = true;
        EXPECT_TRUE(smtp.EndOfDataSent());
        EXPECT_TRUE(smtp.DataReply().starts_with("250 ")) << smtp.DataReply();
    };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] {
        return smtp.StatusText() == StepText(Step::Closed) && smtp.Winsock1().State() == sckClosed;
    }));
    ASSERT_TRUE(sentSeen) << ::testing::PrintToString(log.Lines());
    const std::vector<CaptureSmtpServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::string(smtp.SentMessage().begin(), smtp.SentMessage().end()), messages[0].Data);
    EXPECT_TRUE(smtp.DataReply().starts_with("250 ")) << smtp.DataReply();
    EXPECT_TRUE(smtp.DataReply().ends_with("\r\n"));
}

}  // namespace
}  // namespace quillpost

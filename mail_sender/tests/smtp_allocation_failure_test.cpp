// Allocations that fail as on a machine out of memory: while the message is composed on its own
// thread, and while the dialogue recodes it for a server without 8BITMIME. Each ends the send once
// with a text, and the component sends the next message as ever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_sender/send_failure_text.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/failing_allocations.h"
#include "mail_sender/tests/one_recipient_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::kOneRecipientAccepted;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;

// A 16 MiB attachment makes a message of about 22 MiB, composed off the calling thread; nothing
// else of a send asks for 20 MiB at once.
constexpr std::size_t kAttachmentBytes = 16 << 20;
constexpr std::size_t kFailFrom = 20 << 20;

const std::string kOutOfMemory = "error: " + std::string(kOutOfMemoryText);

class SmtpAllocationFailureTest : public ::testing::Test {
  protected:
    SmtpAllocationFailureTest() {
        attachment_ = folder_.Write("part.bin", std::string(kAttachmentBytes, 'q'));
    }
    ~SmtpAllocationFailureTest() override { testing::FailAllocationsOfAtLeast(0); }

    void Address(SMTP& smtp, uint16_t port) const {
        testing::Address(smtp, port);
        smtp.MailTo = "only@mail.test";
        smtp.Attachments = {attachment_};
    }

    // The next send on the same component, with memory enough, goes through.
    void ExpectTheNextSendGoesThrough(SMTP& smtp, SmtpEventLog& log) const {
        testing::FailAllocationsOfAtLeast(0);
        ScriptedSmtpServer server(kOneRecipientAccepted);
        Address(smtp, server.Port());
        smtp.AuthLogin.clear();
        smtp.Send();
        ASSERT_TRUE(RunLoopUntil([&] { return testing::Settled(smtp, server); }, 60));
        EXPECT_TRUE(server.Matched()) << server.Transcript();
        EXPECT_EQ(log.Lines().back(), "sent");
    }

    testing::TemporaryFolder folder_;
    std::string attachment_;
};

TEST_F(SmtpAllocationFailureTest, ComposingEndsTheSendWithATextAndConnectsNothing) {
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, 9);
    testing::FailAllocationsOfAtLeast(kFailFrom);
    smtp.Send();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{kOutOfMemory});
    EXPECT_FALSE(smtp.Busy);
    EXPECT_EQ(smtp.Winsock1().State(), sckClosed);
    EXPECT_EQ(smtp.Attachments, std::vector<std::string>{attachment_})
        << "the host's message stays";
    ExpectTheNextSendGoesThrough(smtp, log);
}

// An 8-bit body after EHLO without 8BITMIME is recoded into a second buffer as large as the
// message; that allocation fails once the session is ready.
TEST_F(SmtpAllocationFailureTest, RecodingForASevenBitServerEndsTheSendOnce) {
    ScriptedSmtpServer server(R"(
        S: 220 ready
        C: EHLO *
        S: 250-mail.test
        S: 250 AUTH LOGIN
        C: AUTH LOGIN
        S: 334 VXNlcm5hbWU6
        C: bG9naW4=
        S: 334 UGFzc3dvcmQ6
        C: c2VjcmV0
        S: 235 ok
    )");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.AuthLogin = "login";
    smtp.AuthPassword = "secret";
    smtp.MailBody = "Привет";
    const auto logged = smtp.Events.StatusChange;
    smtp.Events.StatusChange = [&](const std::string& text) {
        logged(text);
        if (text == StepText(Step::Identifying)) {
            testing::FailAllocationsOfAtLeast(kFailFrom);
        }
    };
    smtp.Send();
    ASSERT_TRUE(RunLoopUntil([&] { return testing::Settled(smtp, server); }, 60));
    testing::FailAllocationsOfAtLeast(0);
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.After("error: "), std::vector<std::string>{std::string(kOutOfMemoryText)})
        << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(log.Contains("sent"));
    EXPECT_FALSE(smtp.Busy);
    smtp.Events.StatusChange = logged;
    ExpectTheNextSendGoesThrough(smtp, log);
}

}  // namespace
}  // namespace quillpost

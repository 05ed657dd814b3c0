// What the component tells of the message going out, and ending a dialogue at the user's word.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;
using Lines = std::vector<std::string>;

constexpr const char* kAccepted = R"(
    S: 220 ready
    C: HELO *
    S: 250 hello
    C: MAIL FROM: <sender@mail.test>
    S: 250 ok
    C: RCPT TO:<only@mail.test>
    S: 250 ok
    C: DATA
    S: 354 go ahead
    C: <message>
    S: 250 queued
    C: QUIT
    X:
)";

void Address(SMTP& smtp, int32_t port) {
    smtp.MailServer = "127.0.0.1";
    smtp.MailServerPort = port;
    smtp.MailFrom = "sender@mail.test";
    smtp.MailTo = "only@mail.test";
}

bool SocketClosed(SMTP& smtp) {
    return smtp.Winsock1().State() == sckClosed;
}

TEST(SmtpAbortTest, MessageProgressCountsTheDataUpToItsEnd) {
    const testing::TemporaryFolder folder;
    ScriptedSmtpServer server(kAccepted);
    SMTP smtp;
    Address(smtp, server.Port());
    smtp.Attachments = {folder.Write("large.bin", std::string(4 << 20, 'x'))};
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const auto onTheWire = static_cast<int64_t>(testing::OnTheWire(smtp.MessageText()).size());
    std::vector<std::pair<int64_t, int64_t>> progress;
    smtp.Events.MessageProgress = [&](int64_t sent, int64_t total) {
        progress.emplace_back(sent, total);
    };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return server.Done() && SocketClosed(smtp); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    ASSERT_GT(progress.size(), 1u);
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_LT(progress[i - 1].first, progress[i].first);
        EXPECT_EQ(progress[i].second, onTheWire);
    }
    EXPECT_EQ(progress.back().first, onTheWire);
}

TEST(SmtpAbortTest, AbortInTheGreetingWaitEndsItAtOnceAndTheNextSendWorks) {
    ScriptedSmtpServer silent("");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, silent.Port());
    const auto logStatus = smtp.Events.StatusChange;
    smtp.Events.StatusChange = [&](const std::string& text) {
        logStatus(text);
        if (text.starts_with("[01/50]")) {
            smtp.Abort();
        }
    };
    smtp.Send();
    EXPECT_EQ(log.Lines(), (Lines{"progress: [01/50] Подключение к серверу. Ожидается ответ...",
                                  "status: " + std::string(smtp_step::Closed)}));
    EXPECT_FALSE(smtp.Busy);
    EXPECT_TRUE(SocketClosed(smtp));

    ScriptedSmtpServer server(kAccepted);
    smtp.Events.StatusChange = logStatus;
    smtp.MailServerPort = server.Port();
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return server.Done() && SocketClosed(smtp); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress().back(), "sent");
}

TEST(SmtpAbortTest, AbortWithoutADialogueDoesNothing) {
    SMTP smtp;
    SmtpEventLog log(smtp);
    smtp.Abort();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(smtp.StatusText(), "");
}

}  // namespace
}  // namespace quillpost

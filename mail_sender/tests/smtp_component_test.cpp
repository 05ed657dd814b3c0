// The component's own behaviour apart from a dialogue: its properties, an attachment it cannot
// read, connections that cannot be made or are refused, and the greeting wait of a silent or a
// slow server.
#include "mail_sender/smtp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "test_support/closed_port.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"
#include "test_support/under_wine.h"

namespace quillpost {
namespace {

using testing::Address;
using testing::SmtpEventLog;
using Lines = std::vector<std::string>;

Lines ExpectedWaitOfFiftyPasses() {
    Lines progress;
    for (int pass = 1; pass <= 50; ++pass) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", pass);
        progress.push_back("[" + std::string(text) +
                           "/50] Подключение к серверу. Ожидается ответ...");
    }
    return progress;
}

TEST(SmtpTest, ResetRestoresThePropertiesButNotBusyOrTheStep) {
    SMTP smtp;
    smtp.Busy = true;
    smtp.AuthLogin = "l";
    smtp.AuthPassword = "p";
    smtp.Attachments = {"a", "b"};
    smtp.MailTo = smtp.MailFrom = smtp.MailFromName = smtp.MailToName = "x";
    smtp.MailSubject = smtp.MailBody = smtp.MailServer = "y";
    smtp.MailServerPort = 2525;
    smtp.MailPriority = 2;
    smtp.Reset();
    EXPECT_TRUE(smtp.Busy);
    EXPECT_EQ(smtp.StatusText(), "");
    EXPECT_TRUE(smtp.AuthLogin.empty() && smtp.AuthPassword.empty() && smtp.Attachments.empty());
    EXPECT_TRUE(smtp.MailTo.empty() && smtp.MailFrom.empty() && smtp.MailFromName.empty() &&
                smtp.MailToName.empty() && smtp.MailSubject.empty() && smtp.MailBody.empty() &&
                smtp.MailServer.empty());
    EXPECT_EQ(smtp.MailServerPort, 25);
    EXPECT_EQ(smtp.MailPriority, 3);
}

TEST(SmtpTest, ConvertReencodesBetweenCodePages) {
    SMTP smtp;
    EXPECT_EQ(smtp.Convert("", 1251, 866), "");
    EXPECT_EQ(smtp.Convert("Привет, мир", 1251, 1251), "Привет, мир");
    // "П" is 0xCF in windows-1251 and 0x8F in cp866, which windows-1251 reads as "Џ".
    EXPECT_EQ(smtp.Convert("П", 1251, 866), "Џ");
}

TEST(SmtpTest, UnreadableAttachmentIsNamedAndNothingIsSent) {
    const std::string path = ::testing::TempDir() + "smtp_test_missing_attachment.bin";
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, 9);
    smtp.Attachments = {path};
    smtp.Send();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Lines()[0].starts_with("error: ")) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("smtp_test_missing_attachment.bin"), std::string::npos)
        << log.Lines()[0];
    EXPECT_EQ(smtp.Winsock1().State(), sckClosed);
    EXPECT_EQ(access(path.c_str(), F_OK), -1) << "reading must not create the file";
}

// A sparse file: the size is known without reading, and the composer reads nothing of it.
TEST(SmtpTest, AnAttachmentTooLargeForMemoryIsRefusedBeforeComposing) {
    const testing::TemporaryFolder folder;
    const std::string path = folder.Write("huge.bin", "");
    std::filesystem::resize_file(path, std::uintmax_t{20} << 30);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, 9);
    smtp.Attachments = {path};
    smtp.Send();
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Lines()[0].starts_with(
        "error: Письмо слишком большое: 27,4 ГБ, допускается не больше "))
        << log.Lines()[0];
    EXPECT_EQ(smtp.Winsock1().State(), sckClosed);
    EXPECT_FALSE(smtp.Busy);
    EXPECT_TRUE(smtp.MessageText().empty());
}

TEST(SmtpTest, ConnectionThatCannotBeStartedIsReportedAtOnce) {
    const struct {
        std::string server;
        int32_t port;
        std::string error;
        const char* wineDiffers = nullptr;  // why the case needs a real Windows run
    } cases[] = {
        {"", 25,
         "error: Нельзя подключиться к серверу «» на порт 25: адрес или порт недопустим (ошибка "
         "10049)."},
        {"127.0.0.1", 0,
         "error: Нельзя подключиться к серверу «127.0.0.1» на порт 0: адрес или порт недопустим "
         "(ошибка 10049).",
         "wine starts a connect to port 0, which Windows refuses at once with 10049"},
        {"127.0.0.1", 70000, "error: Не удалось подключиться к серверу «127.0.0.1» (ошибка 6)."},
        // IDNA refuses the name: nothing is looked up.
        {"☃.quillpost.test", 25,
         "error: Нельзя подключиться к серверу «☃.quillpost.test»: такое имя сервера недопустимо "
         "(IDNA)."},
    };
    const char* skipped = nullptr;
    for (const auto& c : cases) {
        if (c.wineDiffers != nullptr && testing::UnderWine()) {
            skipped = c.wineDiffers;
            continue;
        }
        SMTP smtp;
        SmtpEventLog log(smtp);
        Address(smtp, c.port);
        smtp.MailServer = c.server;
        smtp.Send();
        EXPECT_EQ(log.Lines(), (Lines{c.error, "status: " + std::string(StepText(Step::Closed))}))
            << c.server;
        EXPECT_FALSE(smtp.Busy);
    }
    if (skipped != nullptr) {
        GTEST_SKIP() << "needs a real Windows run: " << skipped;
    }
}

std::string StillWaiting(int seconds) {
    return "status: Подключение к серверу. Сервер ещё не ответил, ожидание до " +
           std::to_string(seconds) + " с...";
}

// Takes about eight seconds: the whole greeting wait of the product up to a Timeout of 7 s, then
// a short one.
TEST(SmtpTest, SilentServerGetsFiftyPassesThenWaitsUntilTheTimeout) {
    const struct {
        std::chrono::milliseconds pass;
        int32_t timeout;
    } cases[] = {{SMTP::kGreetingPassWait, 7}, {std::chrono::milliseconds(1), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass.count());
        testing::ScriptedSmtpServer server("");
        SMTP smtp(c.pass);
        SmtpEventLog log(smtp);
        Address(smtp, server.Port());
        smtp.Timeout = c.timeout;
        smtp.Send();
        Lines expected = ExpectedWaitOfFiftyPasses();
        for (std::string& line : expected) {
            line = "progress: " + line;
        }
        expected.push_back(StillWaiting(c.timeout));
        EXPECT_EQ(log.Lines(), expected) << "Send returns after the passes, still waiting";
        EXPECT_TRUE(smtp.Busy);
        EXPECT_TRUE(testing::RunLoopUntil([&] { return testing::Settled(smtp, server); }));
        expected.push_back("error: Сервер не ответил за " + std::to_string(c.timeout) +
                           " с на шаге «Подключение к серверу».");
        expected.push_back("status: " + std::string(StepText(Step::Closed)));
        EXPECT_EQ(log.Lines(), expected);
        EXPECT_FALSE(smtp.Busy);
        EXPECT_TRUE(server.Matched()) << server.Transcript();
    }
}

// Servers that slow down unknown clients pause before their greeting; RFC 5321 gives it 5 minutes.
TEST(SmtpTest, GreetingAfterSevenSecondsIsAnsweredAndTheMessageSent) {
    testing::ScriptedSmtpServer server(
        "P: 7\nS: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nS: 250 ok\n"
        "C: RCPT TO:<first@mail.test>\nS: 250 ok\nC: RCPT TO:<second@mail.test>\nS: 250 ok\n"
        "C: DATA\nS: 354 go ahead\nC: <message>\nS: 250 queued\nC: QUIT\nS: 221 bye\n");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.Send();
    EXPECT_EQ(log.Progress().size(), 50u);
    EXPECT_EQ(log.Lines().back(), StillWaiting(300));
    EXPECT_TRUE(testing::RunLoopUntil([&] { return testing::Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    const Lines ending = log.WithoutProgress();
    EXPECT_NE(std::find(ending.begin(), ending.end(), "sent"), ending.end()) << ending.back();
    EXPECT_EQ(ending.back(), "status: " + std::string(StepText(Step::Closed)));
}

TEST(SmtpTest, RefusedConnectionIsReportedAtOnceAndTheNextSendConnectsAgain) {
    const testing::ClosedPort closed;

    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, closed.Port());
    smtp.Send();
    EXPECT_LE(log.Progress().size(), 2u) << "no wait for a refused connection";
    EXPECT_EQ(log.WithoutProgress(),
              (Lines{"error: Сервер отказал в соединении: «127.0.0.1», порт " +
                         std::to_string(closed.Port()) + ".",
                     "status: " + std::string(StepText(Step::Closed))}));
    EXPECT_EQ(smtp.Winsock1().State(), sckError);
    EXPECT_EQ(smtp.Winsock1().SocketHandle(), -1);
    EXPECT_FALSE(smtp.Busy);

    testing::ScriptedSmtpServer server("S: 554 go away\n");
    smtp.MailServerPort = server.Port();
    smtp.Send();
    EXPECT_TRUE(testing::RunLoopUntil([&] { return testing::Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress().back(), "status: " + std::string(StepText(Step::Closed)));
    EXPECT_EQ(log.WithoutProgress().at(2), "error: 554 go away\r\n");
}

TEST(SmtpTest, AbortWithoutADialogueDoesNothing) {
    SMTP smtp;
    SmtpEventLog log(smtp);
    smtp.Abort();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(smtp.StatusText(), "");
}

}  // namespace
}  // namespace quillpost

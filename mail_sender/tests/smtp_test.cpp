// The component's own behaviour around the dialogue: its properties, the checks before it
// connects, the greeting wait, a Send while a dialogue runs, the message's progress and Abort.
#include "mail_sender/smtp.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "socket_service/message_loop.h"
#include "test_support/closed_port.h"
#include "test_support/scripted_smtp_server.h"

namespace quillpost {
namespace {

using testing::Address;
using testing::kOneRecipientAccepted;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::Settled;
using testing::SmtpEventLog;
using Lines = std::vector<std::string>;

constexpr const char* kNoAnswer = "error: Неудалось отправить письмо, т.к. сервер не отвечает.";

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

// The text goes to the socket unchanged, whatever the dialogue awaits; without a connection it
// goes nowhere and nothing is reported.
TEST(SmtpTest, WinsockSendDataHandsTheTextToTheSocket) {
    SMTP idle;
    SmtpEventLog idleLog(idle);
    idle.WinsockSendData("NOOP\r\n");
    EXPECT_TRUE(idleLog.Lines().empty());

    ScriptedSmtpServer server("S: 220 ready\nC: HELO *\nC: NOOP\nS: 554 enough\n");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.Send();
    ASSERT_TRUE(
        RunLoopUntil([&] { return server.Transcript().find("C: HELO ") != std::string::npos; }));
    smtp.WinsockSendData("NOOP\r\n");
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress().at(1), "error: 554 enough\r\n");
}

constexpr const char* kBadSender =
    "Не удалось отправить письмо: адрес отправителя содержит управляющий символ, «<» или «>».";
constexpr const char* kBadRecipient =
    "Не удалось отправить письмо: список получателей содержит управляющий символ, «<» или «>».";

TEST(SmtpTest, UnsafeOrUnusableInputIsReportedWithoutConnecting) {
    const struct {
        const char* name = "";
        std::string mailFrom = "sender@mail.test";
        std::string mailTo = "first@mail.test";
        std::vector<std::string> attachments{};
        std::string error{};
    } cases[] = {
        {.name = "CR LF in the sender",
         .mailFrom = "a@b.c>\r\nRCPT TO:<victim@x.y",
         .error = kBadSender},
        {.name = "ESMTP parameters after the sender",
         .mailFrom = "a@b.c> RET=FULL",
         .error = kBadSender},
        {.name = "an opening bracket in the sender", .mailFrom = "<a@b.c", .error = kBadSender},
        {.name = "ESC in the sender", .mailFrom = "a\x1b[2J@b.c", .error = kBadSender},
        {.name = "DEL in the sender", .mailFrom = "a\x7f@b.c", .error = kBadSender},
        {.name = "LF in a recipient", .mailTo = "a@b.c;x@y.z\nDATA", .error = kBadRecipient},
        {.name = "NUL in the only recipient",
         .mailTo = std::string("a@b.c\0x", 7),
         .error = kBadRecipient},
        {.name = "ESMTP parameters after a recipient",
         .mailTo = "a@b.c> NOTIFY=NEVER",
         .error = kBadRecipient},
        {.name = "a tab in a recipient", .mailTo = "a@b.c;\tx@y.z", .error = kBadRecipient},
        {.name = "VT and FF in a recipient", .mailTo = "a\v@b.c;x\f@y.z", .error = kBadRecipient},
        {.name = "CR in an attachment's name",
         .attachments = {"/tmp/name\r\nX-Injected: yes"},
         .error = "Не удалось отправить письмо: имя файла вложения содержит перевод строки или "
                  "нулевой символ."},
        {.name = "a sender longer than a path may be",
         .mailFrom = std::string(255 - 10, 's') + "@mail.test",
         .error = "Не удалось отправить письмо: адрес отправителя длиннее 254 символов."},
        {.name = "a recipient longer than a path may be",
         .mailTo = "first@mail.test;" + std::string(255 - 10, 'r') + "@mail.test",
         .error = "Не удалось отправить письмо: адрес получателя длиннее 254 символов."},
        {.name = "a recipient of 138 characters, 266 bytes in UTF-8",
         .mailTo = "first@mail.test;" +
                   [] {
                       std::string local;
                       for (int i = 0; i < 128; ++i) {
                           local += "я";
                       }
                       return local;
                   }() +
                   "@mail.test",
         .error = "Не удалось отправить письмо: адрес получателя длиннее 254 символов."},
        {.name = "a sender domain that IDNA refuses",
         .mailFrom = "ivan@☃.net",
         .error = "Не удалось отправить письмо: в адресе «ivan@☃.net» недопустимое имя домена."},
        {.name = "a recipient domain that IDNA refuses",
         .mailTo = "a@b.c; x@-пример.рф",
         .error = "Не удалось отправить письмо: в адресе «x@-пример.рф» недопустимое имя домена."},
        {.name = "no recipient left",
         .mailTo = "a@b;c.d@e;",
         .error = "Не удалось отправить письмо: в списке получателей нет ни одного адреса вида "
                  "имя@домен.зона."},
    };
    for (const auto& c : cases) {
        SMTP smtp;
        SmtpEventLog log(smtp);
        Address(smtp, 9);
        smtp.MailFrom = c.mailFrom;
        smtp.MailTo = c.mailTo;
        smtp.Attachments = c.attachments;
        EXPECT_EQ(smtp.PrepareMessage(), c.error) << c.name;
        smtp.Send();
        EXPECT_EQ(log.Lines(), Lines{"error: " + c.error}) << c.name;
        EXPECT_EQ(smtp.Winsock1().State(), sckClosed) << c.name;
        EXPECT_FALSE(smtp.Busy) << c.name;
    }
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

TEST(SmtpTest, ConnectionThatCannotBeStartedIsReportedAtOnce) {
    const struct {
        std::string server;
        int32_t port;
        std::string error;
    } cases[] = {
        {"", 25,
         "error: Нельзя подключиться к серверу «» на порт 25: адрес или порт недопустим (ошибка "
         "10049)."},
        {"127.0.0.1", 0,
         "error: Нельзя подключиться к серверу «127.0.0.1» на порт 0: адрес или порт недопустим "
         "(ошибка 10049)."},
        {"127.0.0.1", 70000, "error: Не удалось подключиться к серверу «127.0.0.1» (ошибка 6)."},
    };
    for (const auto& c : cases) {
        SMTP smtp;
        SmtpEventLog log(smtp);
        Address(smtp, c.port);
        smtp.MailServer = c.server;
        smtp.Send();
        EXPECT_EQ(log.Lines(), (Lines{c.error, "status: " + std::string(StepText(Step::Closed))}))
            << c.server;
        EXPECT_FALSE(smtp.Busy);
    }
}

TEST(SmtpTest, SendReturnsOnceTheGreetingIsAnswered) {
    ScriptedSmtpServer server("S: 220 ready\nC: HELO *\nS: 554 no\n");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.Send();
    EXPECT_EQ(smtp.StatusText(), StepText(Step::Identifying));
    EXPECT_TRUE(smtp.Busy);
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_FALSE(smtp.Busy);
}

// A host whose own event processing, the first time it runs, runs the loop until done(): a host
// loop that drains everything waiting, and all that follows, in one pass.
class DrainingHost : public platform::HostEvents {
  public:
    explicit DrainingHost(std::function<bool()> done) : done_(std::move(done)) {
        platform::SetHostEvents(this);
    }
    ~DrainingHost() override { platform::SetHostEvents(nullptr); }

    void ProcessPending() override {
        if (!drained_) {
            drained_ = true;
            platform::RunUntil(done_, std::chrono::seconds(15));
        }
    }
    void WaitFor(std::chrono::milliseconds timeout) override {
        pollfd loop{platform::PollDescriptor(), POLLIN, 0};
        poll(&loop, 1, static_cast<int>(timeout.count()));
    }
    void Wake() override {}

  private:
    std::function<bool()> done_;
    bool drained_ = false;
};

// The greeting, and here the whole dialogue, handled in the wait's first pass: the wait says no
// more that it waits for the server.
TEST(SmtpTest, GreetingHandledInTheFirstPassShowsNoWaitingText) {
    ScriptedSmtpServer server(kOneRecipientAccepted);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    {
        const DrainingHost host([&] { return log.Contains("sent"); });
        smtp.Send();
    }
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_TRUE(log.Progress().empty()) << ::testing::PrintToString(log.Lines());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), "sent");
}

TEST(SmtpTest, SendWhileADialogueRunsOnlyRebuildsTheRecipients) {
    ScriptedSmtpServer server(R"(
        S: 220 ready
        C: HELO *
        S: 250 hello
        C: MAIL FROM: <sender@mail.test>
        S: 250 ok
        C: RCPT TO:<other@mail.test>
        S: 550 no
    )");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    auto logStatus = smtp.Events.StatusChange;
    bool sentAgain = false;
    smtp.Events.StatusChange = [&](const std::string& text) {
        logStatus(text);
        if (text == StepText(Step::SettingSender) && !sentAgain) {
            sentAgain = true;
            smtp.MailTo = "other@mail.test";
            smtp.Send();
        }
    };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress(),
              (Lines{"status: " + std::string(StepText(Step::Identifying)),
                     "status: " + std::string(StepText(Step::SettingSender)),
                     "status: " + std::string(StepText(Step::SettingRecipient)),
                     "error: Сервер не принял получателя «other@mail.test»:\r\n550 no\r\n",
                     "status: " + std::string(StepText(Step::Closed))}));
    EXPECT_EQ(log.Progress().size(), 1u);
}

// The failed preparation used to drop the message first, so the dialogue sent an empty one.
TEST(SmtpTest, SendThatFailsWhileADialogueRunsLeavesItsMessage) {
    ScriptedSmtpServer server(kOneRecipientAccepted);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const std::string expected = testing::OnTheWire(smtp.MessageText());
    const std::string missing = ::testing::TempDir() + "smtp_test_vanished_attachment.bin";
    auto logStatus = smtp.Events.StatusChange;
    smtp.Events.StatusChange = [&](const std::string& text) {
        logStatus(text);
        if (text == StepText(Step::StartingData)) {
            smtp.Attachments = {missing};
            smtp.Send();
        }
    };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress().at(4), "error: Не удалось прочитать файл вложения: " + missing);
    EXPECT_EQ(log.Lines().back(), "sent");
    EXPECT_EQ(testing::WithoutDateLine(server.Message()), testing::WithoutDateLine(expected));
}

// After Sent the component only waits for the reply to QUIT; a new Send does not wait for it.
TEST(SmtpTest, SendAfterSentDropsTheConnectionThatWaitsForQuit) {
    std::string silent = kOneRecipientAccepted;
    silent.erase(silent.rfind("X:"));  // reads on after QUIT until the client closes
    ScriptedSmtpServer silentAfterQuit(silent);
    ScriptedSmtpServer next(kOneRecipientAccepted);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, silentAfterQuit.Port());
    smtp.MailTo = "only@mail.test";
    smtp.Send();
    ASSERT_TRUE(RunLoopUntil([&] { return log.Contains("sent"); }));
    smtp.MailServerPort = next.Port();
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return next.Done() && smtp.Winsock1().SocketHandle() == -1; }));
    EXPECT_TRUE(next.Matched()) << next.Transcript();
    EXPECT_TRUE(RunLoopUntil([&] { return silentAfterQuit.Done(); }));
    EXPECT_TRUE(silentAfterQuit.Matched()) << silentAfterQuit.Transcript();
    EXPECT_EQ(log.Count("sent"), 2u);
    EXPECT_EQ(log.Count("error: "), 0u);
}

// Takes about five seconds: the whole greeting wait of the product, then a short one.
TEST(SmtpTest, SilentServerGetsFiftyPassesThenAnError) {
    for (const std::chrono::milliseconds pass :
         {SMTP::kGreetingPassWait, std::chrono::milliseconds(1)}) {
        SCOPED_TRACE(pass.count());
        ScriptedSmtpServer server("");
        SMTP smtp(pass);
        SmtpEventLog log(smtp);
        Address(smtp, server.Port());
        smtp.Send();
        Lines expected = ExpectedWaitOfFiftyPasses();
        for (std::string& line : expected) {
            line = "progress: " + line;
        }
        expected.push_back(kNoAnswer);
        expected.push_back("status: " + std::string(StepText(Step::Closed)));
        EXPECT_EQ(log.Lines(), expected);
        EXPECT_FALSE(smtp.Busy);
        EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
        EXPECT_TRUE(server.Matched()) << server.Transcript();
    }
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

    ScriptedSmtpServer server("S: 554 go away\n");
    smtp.MailServerPort = server.Port();
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress().back(), "status: " + std::string(StepText(Step::Closed)));
    EXPECT_EQ(log.WithoutProgress().at(2), "error: 554 go away\r\n");
}

TEST(SmtpTest, AbortInTheGreetingWaitEndsItAtOnceAndTheNextSendWorks) {
    ScriptedSmtpServer silent("");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, silent.Port());
    smtp.MailTo = "only@mail.test";
    const auto logStatus = smtp.Events.StatusChange;
    smtp.Events.StatusChange = [&](const std::string& text) {
        logStatus(text);
        if (text.starts_with("[01/50]")) {
            smtp.Abort();
        }
    };
    smtp.Send();
    EXPECT_EQ(log.Lines(), (Lines{"progress: [01/50] Подключение к серверу. Ожидается ответ...",
                                  "status: " + std::string(StepText(Step::Closed))}));
    EXPECT_FALSE(smtp.Busy);
    EXPECT_EQ(smtp.Winsock1().State(), sckClosed);

    ScriptedSmtpServer server(kOneRecipientAccepted);
    smtp.Events.StatusChange = logStatus;
    smtp.MailServerPort = server.Port();
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress().back(), "sent");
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

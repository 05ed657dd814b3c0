// The component's own behaviour around the dialogue: its properties, the checks before it
// connects, the greeting wait, a Send while a dialogue runs, the message's progress and Abort.
#include "mail_sender/smtp.h"

#include <gtest/gtest.h>

#include <chrono>

#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"
#include "test_support/closed_port.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::Address;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;
using Lines = std::vector<std::string>;

constexpr const char* kNoAnswer = "error: Неудалось отправить письмо, т.к. сервер не отвечает.";

bool Settled(SMTP& smtp, const ScriptedSmtpServer& server) {
    return server.Done() &&
           (smtp.Winsock1().State() == sckClosed || smtp.Winsock1().State() == sckError);
}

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
        EXPECT_EQ(log.Lines(), (Lines{c.error, "status: " + std::string(smtp_step::Closed)}))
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
    EXPECT_EQ(smtp.StatusText(), smtp_step::Identifying);
    EXPECT_TRUE(smtp.Busy);
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_FALSE(smtp.Busy);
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
        if (text == smtp_step::SettingSender && !sentAgain) {
            sentAgain = true;
            smtp.MailTo = "other@mail.test";
            smtp.Send();
        }
    };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress(),
              (Lines{"status: " + std::string(smtp_step::Identifying),
                     "status: " + std::string(smtp_step::SettingSender),
                     "status: " + std::string(smtp_step::SettingRecipient),
                     "error: Сервер не принял получателя «other@mail.test»:\r\n550 no\r\n",
                     "status: " + std::string(smtp_step::Closed)}));
    EXPECT_EQ(log.Progress().size(), 1u);
}

// A send to the one recipient only@mail.test that the server accepts, closing after QUIT.
constexpr const char* kOneRecipientAccepted = R"(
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
        if (text == smtp_step::StartingData) {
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

// Several socket buffers long, so the message goes out over many write notifications; each
// later piece, and the end-of-data line last, must wait until the one before is out.
TEST(SmtpTest, LargeMessageGoesOutWholeBeforeTheEndOfData) {
    const std::string attachment = ::testing::TempDir() + "smtp_test_large_attachment.bin";
    {
        std::mt19937 random(7);
        std::string bytes(6 << 20, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        std::ofstream(attachment, std::ios::binary) << bytes;
    }
    ScriptedSmtpServer server(kOneRecipientAccepted);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    smtp.MailBody = "first\r\n.dotted\r\nlast";
    smtp.Attachments = {attachment};
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const std::string expected = testing::OnTheWire(smtp.MessageText());
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }, 60));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.Lines().back(), "sent");
    EXPECT_TRUE(testing::WithoutDateLine(server.Message()) == testing::WithoutDateLine(expected))
        << "received " << server.Message().size() << " bytes of " << expected.size();
    EXPECT_TRUE(smtp.MessageText().empty()) << "the message is moved out, not copied";
    std::remove(attachment.c_str());
}

// A send to only@mail.test with an attachment large enough to be composed on a thread of its own.
class SmtpLargeAttachmentTest : public ::testing::Test {
  protected:
    SmtpLargeAttachmentTest() {
        std::mt19937 random(11);
        std::string bytes(9 << 20, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        attachment_ = folder_.Write("composed_aside.bin", bytes);
        Address(smtp_, server_.Port());
        smtp_.MailTo = "only@mail.test";
        smtp_.Attachments = {attachment_};
    }
    ~SmtpLargeAttachmentTest() override { platform::DestroyWindow(window_); }

    // Runs handler from the loop as soon as the loop handles its messages.
    void PostToLoop(std::function<void()> handler) {
        window_ = platform::CreateHiddenWindow("STATIC", "test");
        const platform::MessageId id = platform::RegisterWindowMessage("smtp_test.Posted");
        platform::SetWindowProc(window_,
                                [id, handler](platform::WindowHandle, platform::MessageId message,
                                              platform::WParam, platform::LParam) {
                                    if (message == id) {
                                        handler();
                                    }
                                    return intptr_t{0};
                                });
        platform::PostMessage(window_, id, 0, 0);
    }

    // Runs the loop until the dialogue has ended; whether the server saw what it expected.
    void Finish() {
        EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp_, server_); }, 60));
        EXPECT_TRUE(server_.Matched()) << server_.Transcript();
        EXPECT_EQ(log_.WithoutProgress().back(), "sent");
    }

    testing::TemporaryFolder folder_;
    std::string attachment_;
    ScriptedSmtpServer server_{kOneRecipientAccepted};
    SMTP smtp_;
    SmtpEventLog log_{smtp_};
    platform::WindowHandle window_ = 0;
};

TEST_F(SmtpLargeAttachmentTest, TheLoopRunsWhileTheMessageIsComposed) {
    std::optional<int32_t> stateWhenHandled;
    PostToLoop([&] { stateWhenHandled = smtp_.Winsock1().State(); });
    smtp_.Send();
    EXPECT_EQ(stateWhenHandled, sckClosed) << "handled before the connection was started";
    Finish();
    ASSERT_EQ(smtp_.PrepareMessage(), std::nullopt);
    EXPECT_TRUE(testing::WithoutDateLine(server_.Message()) ==
                testing::WithoutDateLine(testing::OnTheWire(smtp_.MessageText())));
}

// As the compose window does it: Reset, new properties, Send. The newer message is the one sent,
// over the one connection the first Send opens.
TEST_F(SmtpLargeAttachmentTest, SendWhileComposingRebuildsTheMessageAndConnectsNothing) {
    std::optional<int32_t> stateAfterSecondSend;
    PostToLoop([&] {
        smtp_.Reset();
        Address(smtp_, server_.Port());
        smtp_.MailTo = "only@mail.test";
        smtp_.MailBody = "the newer message";
        smtp_.Send();
        stateAfterSecondSend = smtp_.Winsock1().State();
    });
    smtp_.Send();
    EXPECT_EQ(stateAfterSecondSend, sckClosed);
    Finish();
    EXPECT_NE(server_.Message().find("the newer message"), std::string::npos);
    EXPECT_EQ(server_.Message().find("composed_aside.bin"), std::string::npos);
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
        expected.push_back("status: " + std::string(smtp_step::Closed));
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
                     "status: " + std::string(smtp_step::Closed)}));
    EXPECT_EQ(smtp.Winsock1().State(), sckError);
    EXPECT_EQ(smtp.Winsock1().SocketHandle(), -1);
    EXPECT_FALSE(smtp.Busy);

    ScriptedSmtpServer server("S: 554 go away\n");
    smtp.MailServerPort = server.Port();
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(log.WithoutProgress().back(), "status: " + std::string(smtp_step::Closed));
    EXPECT_EQ(log.WithoutProgress().at(2), "error: 554 go away\r\n");
}

TEST(SmtpTest, MessageProgressCountsTheDataUpToItsEnd) {
    const testing::TemporaryFolder folder;
    ScriptedSmtpServer server(kOneRecipientAccepted);
    SMTP smtp;
    Address(smtp, server.Port());
    smtp.MailTo = "only@mail.test";
    smtp.Attachments = {folder.Write("large.bin", std::string(4 << 20, 'x'))};
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const auto onTheWire = static_cast<int64_t>(testing::OnTheWire(smtp.MessageText()).size());
    std::vector<std::pair<int64_t, int64_t>> progress;
    smtp.Events.MessageProgress = [&](int64_t sent, int64_t total) {
        progress.emplace_back(sent, total);
    };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp, server); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    ASSERT_GT(progress.size(), 1u);
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_LT(progress[i - 1].first, progress[i].first);
        EXPECT_EQ(progress[i].second, onTheWire);
    }
    EXPECT_EQ(progress.back().first, onTheWire);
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
                                  "status: " + std::string(smtp_step::Closed)}));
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

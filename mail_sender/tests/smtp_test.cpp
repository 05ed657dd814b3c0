// The component's own behaviour around the dialogue: the checks before it connects, Send while a
// dialogue runs, the message going out and its progress, the greeting wait once the greeting has
// come, Abort, and the order in which the end of data and the server's reply to it come.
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
#include "mail_sender/tests/one_recipient_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"
#include "test_support/loop_work_wait.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::Address;
using testing::kOneRecipientAccepted;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::Settled;
using testing::SmtpEventLog;
using Lines = std::vector<std::string>;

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
        {.name = "an empty list",
         .mailTo = " ; ",
         .error = "Не удалось отправить письмо: не указан ни один адрес получателя."},
        {.name = "a space inside an address",
         .mailTo = "ivan petrov@mail.test",
         .error = "Не удалось отправить письмо: в адресе «ivan petrov@mail.test» пробел, а в "
                  "адресах пробелов не бывает."},
        {.name = "an entry without an at sign",
         .mailTo = "first@mail.test, ivan.petrov",
         .error = "Не удалось отправить письмо: «ivan.petrov» не адрес электронной почты (нужен "
                  "вид имя@домен.зона)."},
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

TEST(SmtpTest, SendWhileADialogueRunsOnlyRebuildsTheRecipients) {
    ScriptedSmtpServer server(R"(
        S: 220 ready
        C: HELO *
        S: 250 hello
        C: MAIL FROM:<sender@mail.test>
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
                     "error: Сервер не принял получателя «other@mail.test», поэтому письмо не "
                     "отправлено никому.\r\n550 no\r\n",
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

// A send to only@mail.test that the server accepts.
class SmtpAcceptedSendTest : public ::testing::Test {
  protected:
    SmtpAcceptedSendTest() {
        Address(smtp_, server_.Port());
        smtp_.MailTo = "only@mail.test";
    }

    // Runs the loop until the dialogue has ended; whether the server saw what it expected.
    void Finish() {
        EXPECT_TRUE(RunLoopUntil([&] { return Settled(smtp_, server_); }, 60));
        EXPECT_TRUE(server_.Matched()) << server_.Transcript();
        EXPECT_EQ(log_.WithoutProgress().back(), "sent");
    }

    ScriptedSmtpServer server_{kOneRecipientAccepted};
    SMTP smtp_;
    SmtpEventLog log_{smtp_};
};

// The same with an attachment large enough to be composed on a thread of its own.
class SmtpLargeAttachmentTest : public SmtpAcceptedSendTest {
  protected:
    SmtpLargeAttachmentTest() {
        std::mt19937 random(11);
        std::string bytes(9 << 20, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        attachment_ = folder_.Write("composed_aside.bin", bytes);
        smtp_.Attachments = {attachment_};
    }
    ~SmtpLargeAttachmentTest() override { platform::DestroyWindow(window_); }

    // Runs handler from the loop as soon as the loop handles its messages.
    void PostToLoop(std::function<void()> handler) {
        window_ = platform::CreateHiddenWindow("STATIC", "test");
        const platform::MessageId id = platform::RegisterNamedMessage("smtp_test.Posted");
        platform::SetWindowProc(window_,
                                [id, handler](platform::WindowHandle, platform::MessageId message,
                                              platform::WParam, platform::LParam) {
                                    if (message == id) {
                                        handler();
                                    }
                                    return intptr_t{0};
                                });
        platform::PostWindowMessage(window_, id, 0, 0);
    }

    testing::TemporaryFolder folder_;
    std::string attachment_;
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

// The control raises SendComplete for the end of data from a notification it posts itself once
// the socket has taken the last bytes; on Windows the server's reply can be dispatched before it.
// The host here holds that SendComplete back until the reply has been handled: the reply still
// comes after the whole message, so it is the reply to the data.
TEST_F(SmtpAcceptedSendTest, ReplyBeforeTheLastSendCompleteAnswersTheData) {
    bool allTaken = false;
    smtp_.Events.MessageProgress = [&](int64_t sent, int64_t total) { allTaken = sent == total; };
    WinsockEvents& events = smtp_.Winsock1().Events;
    const std::function<void()> complete = events.SendComplete;
    enum class Held { Not, Now, Released } held = Held::Not;
    events.SendComplete = [&] {
        if (allTaken && held == Held::Not) {
            held = Held::Now;
            return;
        }
        complete();
    };
    events.DataArrival = [&, arrival = events.DataArrival](int32_t bytesTotal) {
        arrival(bytesTotal);
        if (held == Held::Now) {
            held = Held::Released;
            complete();
        }
    };
    smtp_.Send();
    Finish();
    EXPECT_EQ(held, Held::Released) << "the reply came before the last SendComplete";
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
    void WaitFor(std::chrono::milliseconds timeout) override { testing::WaitForLoopWork(timeout); }
    void Wake() override {}

  private:
    std::function<bool()> done_;
    bool drained_ = false;
};

// The greeting, and here the whole dialogue, handled in the wait's first pass: the wait says no
// more that it waits for the server.
TEST_F(SmtpAcceptedSendTest, GreetingHandledInTheFirstPassShowsNoWaitingText) {
    {
        const DrainingHost host([&] { return log_.Contains("sent"); });
        smtp_.Send();
    }
    Finish();
    EXPECT_TRUE(log_.Progress().empty()) << ::testing::PrintToString(log_.Lines());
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

}  // namespace
}  // namespace quillpost

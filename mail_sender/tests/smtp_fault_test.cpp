// Servers and networks that misbehave: each case is a scripted conversation and the one report
// it must end in. Whatever happens, a send ends exactly once (Sent or ErrorSend), Busy is false,
// the socket is gone and the next send goes through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "socket_service/winsock/winsock.h"
#include "test_support/closed_port.h"
#include "test_support/fake_dns_server.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/unanswered_port.h"
#include "test_support/under_wine.h"

namespace quillpost {
namespace {

using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;

// The plain dialogue for the one recipient only@mail.test, up to and including the command of
// the given step: 0 nothing, 1 HELO, 2 MAIL FROM, 3 RCPT TO, 4 DATA, 5 the message, 6 QUIT.
std::string UpTo(int step) {
    const char* const exchanges[] = {
        "S: 220 ready\nC: HELO *\n",
        "S: 250 hello\nC: MAIL FROM:<sender@mail.test>\n",
        "S: 250 ok\nC: RCPT TO:<only@mail.test>\n",
        "S: 250 ok\nC: DATA\n",
        "S: 354 go ahead\nC: <message>\n",
        "S: 250 queued\nC: QUIT\n",
    };
    std::string script;
    for (int i = 0; i < step; ++i) {
        script += exchanges[i];
    }
    return script;
}

// The authenticated dialogue's first steps, for login "user" and password "secret": 1 EHLO,
// 2 AUTH LOGIN, 3 the login line, 4 the password line.
std::string AuthenticatedUpTo(int step) {
    const char* const exchanges[] = {
        "S: 220 ready\nC: EHLO *\n",
        "S: 250 AUTH LOGIN\nC: AUTH LOGIN\n",
        "S: 334 VXNlcm5hbWU6\nC: dXNlcg==\n",
        "S: 334 UGFzc3dvcmQ6\nC: c2VjcmV0\n",
    };
    std::string script;
    for (int i = 0; i < step; ++i) {
        script += exchanges[i];
    }
    return script;
}

// The authenticated dialogue with a server that offers PIPELINING, up to the envelope that goes
// out in one write after the 235.
std::string PipelinedEnvelope() {
    return "S: 220 ready\nC: EHLO *\nS: 250-mail.test<CRLF>250-PIPELINING<CRLF>250 AUTH LOGIN\nC: "
           "AUTH LOGIN\n"
           "S: 334 VXNlcm5hbWU6\nC: dXNlcg==\nS: 334 UGFzc3dvcmQ6\nC: c2VjcmV0\nS: 235 ok\n"
           "C: MAIL FROM:*\nC: RCPT TO:*\nC: DATA\n";
}

enum class Peer { Matches, Any };  // whether the server's script must match to the end
enum class Login { None, Given };

struct Fault {
    std::string name;
    std::string script;
    std::string ending;  // "sent", or the start of "error: ..."
    int32_t timeout = 0;
    Peer peer = Peer::Matches;
    Login login = Login::None;
    const char* wineDiffers = nullptr;  // why the case needs a real Windows run
};

constexpr const char* kWineReset = "wine gives FD_CLOSE with error 0 and recv 0 after a reset";

std::ostream& operator<<(std::ostream& out, const Fault& fault) {
    return out << fault.name;
}

std::string Closed(std::string_view step) {
    return "error: Сервер закрыл соединение на шаге «" + std::string(step) + "»";
}

std::string Reset(std::string_view step) {
    return Closed(step) + ": соединение сброшено (ошибка 10054).";
}

std::string TooLong(std::string_view step) {
    return "error: Ответ сервера слишком длинный на шаге «" + std::string(step) + "».";
}

std::vector<Fault> Faults() {
    return {
        {"close_before_the_greeting", "X:\n", Closed("Подключение к серверу") + "."},
        {"close_after_helo", UpTo(1) + "X:\n", Closed(StepText(Step::Identifying)) + "."},
        {"close_after_mail_from", UpTo(2) + "X:\n", Closed(StepText(Step::SettingSender)) + "."},
        {"close_after_rcpt_to", UpTo(3) + "X:\n", Closed(StepText(Step::SettingRecipient)) + "."},
        {"close_after_data", UpTo(4) + "X:\n", Closed(StepText(Step::StartingData)) + "."},
        {"close_after_the_message", UpTo(5) + "X:\n", Closed(StepText(Step::SendingMessage)) + "."},
        {"close_after_quit", UpTo(6) + "X:\n", "sent"},
        {"close_after_auth_login", AuthenticatedUpTo(2) + "X:\n",
         Closed(StepText(Step::Authenticating)) + ".", 0, Peer::Matches, Login::Given},
        {"close_after_the_login", AuthenticatedUpTo(3) + "X:\n",
         Closed(StepText(Step::SendingLogin)) + ".", 0, Peer::Matches, Login::Given},
        {"close_after_the_password", AuthenticatedUpTo(4) + "X:\n",
         Closed(StepText(Step::SendingPassword)) + ".", 0, Peer::Matches, Login::Given},
        {"close_after_the_pipelined_envelope", PipelinedEnvelope() + "X:\n",
         Closed(StepText(Step::SettingSender)) + ".", 0, Peer::Matches, Login::Given},
        {"close_within_the_pipelined_replies",
         PipelinedEnvelope() + "S: 250 sender ok<CRLF>250 recipient ok\nX:\n",
         Closed(StepText(Step::StartingData)) + ".", 0, Peer::Matches, Login::Given},
        {"reset_after_the_pipelined_envelope", PipelinedEnvelope() + "R:\n",
         Reset(StepText(Step::SettingSender)), 0, Peer::Matches, Login::Given, kWineReset},
        {"silence_after_the_pipelined_envelope", PipelinedEnvelope(),
         "error: Сервер не ответил за 1 с на шаге «[5/9] Установка отправителя».", 1, Peer::Matches,
         Login::Given},
        {"reset_before_the_greeting", "R:\n", Reset("Подключение к серверу"), 0, Peer::Matches,
         Login::None, kWineReset},
        {"reset_after_mail_from", UpTo(2) + "R:\n", Reset(StepText(Step::SettingSender)), 0,
         Peer::Matches, Login::None, kWineReset},
        {"reset_after_the_message", UpTo(5) + "R:\n", Reset(StepText(Step::SendingMessage)), 0,
         Peer::Matches, Login::None, kWineReset},
        {"silence_after_the_greeting", UpTo(1),
         "error: Сервер не ответил за 1 с на шаге «[1/9] Идентификация».", 1},
        {"silence_after_the_end_of_data", UpTo(5),
         "error: Сервер не ответил за 1 с на шаге «[8/9] Отправка письма».", 1},
        {"silence_after_quit_is_no_failure", UpTo(6), "sent", 1},
        {"reply_250_then_reset", UpTo(5) + "S: 250 queued\nR:\n", "sent", 0, Peer::Any},
        {"reply_421_to_quit", UpTo(6) + "S: 421 closing now\n", "sent"},
        {"replies_after_quit_are_not_heard", UpTo(6) + "S: 221 bye<CRLF>250 more<CRLF>554 late\n",
         "sent"},
        {"reply_354_and_250_in_one_segment", UpTo(4) + "S: 354 go ahead<CRLF>250 queued\n",
         "error: Сервер ответил, не дождавшись конца письма, на шаге «[8/9] Отправка письма»; "
         "письмо не отправлено. Ответ сервера: 250 queued\r\n",
         0, Peer::Any},
        {"refusal_while_the_message_goes_out", UpTo(4) + "S: 354 go ahead<CRLF>552 too big\n",
         "error: Письмо слишком большое для этого сервера. Уберите или уменьшите вложения.\r\n"
         "552 too big\r\n",
         0, Peer::Any},
        {"refusal_and_greeting_in_one_segment_after_helo", UpTo(1) + "S: 554 no<CRLF>220 again\n",
         "error: 554 no\r\n"},
        {"greeting_of_a_mebibyte_without_line_end", "F: 1048576 x\n",
         TooLong("Подключение к серверу"), 0, Peer::Any},
        {"line_of_a_mebibyte_without_line_end", UpTo(1) + "F: 1048576 x\n",
         TooLong(StepText(Step::Identifying)), 0, Peer::Any},
        {"flood_of_continuation_lines", UpTo(1) + "F: 20000000 250-flood<CRLF>\n",
         TooLong(StepText(Step::Identifying)), 0, Peer::Any},
        {"reply_just_within_the_bounds",
         UpTo(1) + "F: 31 554-" + std::string(2040, 'x') + "<CRLF>\nS: 554 long but whole\n",
         "error: 554-xxxx"},
    };
}

bool SocketGone(SMTP& smtp) {
    return smtp.Winsock1().SocketHandle() == -1;
}

// The message of testing::Address, to the one recipient the scripts expect.
void Address(SMTP& smtp, uint16_t port) {
    testing::Address(smtp, port);
    smtp.MailTo = "only@mail.test";
}

// The one ending report of the log: "sent" or an "error: " line; fails when there are several.
std::string TheEnding(const SmtpEventLog& log) {
    std::vector<std::string> endings = log.After("error: ");
    for (std::string& ending : endings) {
        ending = "error: " + ending;
    }
    if (log.Contains("sent")) {
        endings.push_back("sent");
    }
    EXPECT_EQ(endings.size(), 1u) << ::testing::PrintToString(log.Lines());
    return endings.empty() ? "" : endings.front();
}

// A send that must go through, on the same component.
void ExpectTheNextSendWorks(SMTP& smtp, SmtpEventLog& log) {
    ScriptedSmtpServer server(UpTo(6) + "S: 221 bye\n");
    log.Clear();
    Address(smtp, server.Port());
    smtp.AuthLogin.clear();
    smtp.AuthPassword.clear();
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return server.Done() && SocketGone(smtp); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(TheEnding(log), "sent");
}

class SmtpFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(SmtpFaultTest, EndsOnceAndTheNextSendWorks) {
    const Fault& fault = GetParam();
    if (fault.wineDiffers != nullptr && testing::UnderWine()) {
        GTEST_SKIP() << "needs a real Windows run: " << fault.wineDiffers;
    }
    ScriptedSmtpServer server(fault.script);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.Timeout = fault.timeout;
    if (fault.login == Login::Given) {
        smtp.AuthLogin = "user";
        smtp.AuthPassword = "secret";
    }
    smtp.Send();
    const bool settled = RunLoopUntil([&] { return server.Done() && SocketGone(smtp); });

    const std::string transcript = "\nTranscript:\n" + server.Transcript();
    EXPECT_TRUE(settled) << transcript;
    if (fault.peer == Peer::Matches) {
        EXPECT_TRUE(server.Matched()) << transcript;
    }
    EXPECT_TRUE(TheEnding(log).starts_with(fault.ending))
        << TheEnding(log) << " does not begin with " << fault.ending << transcript;
    EXPECT_EQ(log.WithoutProgress().back().ends_with(StepText(Step::Closed)) ||
                  log.WithoutProgress().back() == "sent",
              true)
        << transcript;
    EXPECT_FALSE(smtp.Busy);
    ExpectTheNextSendWorks(smtp, log);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmtpFaultTest, ::testing::ValuesIn(Faults()),
                         [](const auto& info) { return info.param.name; });

// The server leaves while a message of more than 20 MiB is still going out, twenty times a case;
// every run must end with the close reported.
class SmtpLargeMessageFaultTest : public ::testing::TestWithParam<Fault> {
  protected:
    static void SetUpTestSuite() {
        std::mt19937 random(11);
        std::string bytes(20 << 20, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        std::ofstream(Attachment(), std::ios::binary) << bytes;
    }
    static void TearDownTestSuite() { std::remove(Attachment().c_str()); }
    // CTest runs every case in a process of its own, at the same time.
    static std::string Attachment() {
        return ::testing::TempDir() + "smtp_fault_test_attachment_" + std::to_string(getpid()) +
               ".bin";
    }
};

TEST_P(SmtpLargeMessageFaultTest, EveryRunEnds) {
    const Fault& fault = GetParam();
    SMTP smtp;
    SmtpEventLog log(smtp);
    for (int run = 1; run <= 20; ++run) {
        ScriptedSmtpServer server(fault.script);
        log.Clear();
        Address(smtp, server.Port());
        smtp.Attachments = {Attachment()};
        smtp.Send();
        const bool settled = RunLoopUntil([&] { return server.Done() && SocketGone(smtp); }, 60);
        ASSERT_TRUE(settled) << "run " << run << ", state " << smtp.Winsock1().State()
                             << "\nTranscript:\n"
                             << server.Transcript();
        ASSERT_TRUE(TheEnding(log).starts_with(fault.ending))
            << "run " << run << ": " << TheEnding(log);
        ASSERT_FALSE(smtp.Busy) << "run " << run;
    }
    ExpectTheNextSendWorks(smtp, log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpLargeMessageFaultTest,
    ::testing::Values(Fault{"close_right_after_354", UpTo(4) + "S: 354 go ahead\nX:\n",
                            Closed(StepText(Step::SendingMessage))},
                      Fault{"reset_right_after_354", UpTo(4) + "S: 354 go ahead\nR:\n",
                            Closed(StepText(Step::SendingMessage))},
                      Fault{"close_mid_message", UpTo(4) + "S: 354 go ahead\nC: <part>\nH:\n",
                            Closed(StepText(Step::SendingMessage))},
                      Fault{"reset_mid_message", UpTo(4) + "S: 354 go ahead\nC: <part>\nR:\n",
                            Closed(StepText(Step::SendingMessage))}),
    [](const auto& info) { return info.param.name; });

// A server that stops reading while the message goes out: the send makes no progress, and the
// data block's time limit ends it.
TEST_F(SmtpLargeMessageFaultTest, ServerThatStopsReadingIsTimedOut) {
    ScriptedSmtpServer server(UpTo(4) + "S: 354 go ahead\nW:\n");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port());
    smtp.Attachments = {Attachment()};
    smtp.Timeout = 1;
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return server.Done() && SocketGone(smtp); }));
    EXPECT_EQ(TheEnding(log), "error: Сервер не ответил за 1 с на шаге «[8/9] Отправка письма».");
    EXPECT_FALSE(smtp.Busy);
}

TEST(SmtpConnectFaultTest, UnknownNameIsReportedAtOnce) {
    const testing::FakeDnsServer dns({});
    ASSERT_TRUE(winsock::UseDnsServersForTesting(dns.Address()));
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, 25);
    smtp.MailServer = "nowhere.quillpost.test";
    smtp.Send();
    EXPECT_LE(log.Progress().size(), 2u) << "no wait for a name that does not exist";
    EXPECT_EQ(log.WithoutProgress(),
              (std::vector<std::string>{"error: Сервер «nowhere.quillpost.test» не найден.",
                                        "status: " + std::string(StepText(Step::Closed))}));
    EXPECT_GE(dns.QueriesSeen(), 1);
    EXPECT_FALSE(smtp.Busy);
    ExpectTheNextSendWorks(smtp, log);
}

// A host is every address its name has, tried in turn: the first refuses (nothing listens there)
// or does not answer at all and is given up after half of the time limit, and the send goes
// through the next; when all refuse, the host is named.
TEST(SmtpConnectFaultTest, EveryAddressOfTheHostIsTriedInTurn) {
    const testing::ClosedPort closed;
    const testing::FakeDnsServer dns(
        {{"two.quillpost.test.", {winsock::InetAddr("127.0.0.2"), winsock::InetAddr("127.0.0.1")}},
         {"none.quillpost.test.",
          {winsock::InetAddr("127.0.0.2"), winsock::InetAddr("127.0.0.3")}}});
    ASSERT_TRUE(winsock::UseDnsServersForTesting(dns.Address()));
    SMTP smtp;
    SmtpEventLog log(smtp);

    Address(smtp, closed.Port());
    smtp.MailServer = "none.quillpost.test";
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return SocketGone(smtp) && !smtp.Busy; }));
    EXPECT_EQ(log.WithoutProgress(),
              (std::vector<std::string>{
                  "error: Не удалось подключиться к серверу «none.quillpost.test», порт " +
                      std::to_string(closed.Port()) +
                      ": ни один из его 2 адресов не принял соединение (ошибка 10061).",
                  "status: " + std::string(StepText(Step::Closed))}));

    for (const bool firstAnswers : {true, false}) {
        SCOPED_TRACE(firstAnswers);
        ScriptedSmtpServer server(UpTo(6) + "S: 221 bye\n");
        std::optional<testing::UnansweredPort> unanswered;
        if (!firstAnswers) {
            unanswered.emplace("127.0.0.2", server.Port());
        }
        log.Clear();
        Address(smtp, server.Port());
        smtp.MailServer = "two.quillpost.test";
        smtp.Timeout = 4;
        smtp.Send();
        EXPECT_TRUE(RunLoopUntil([&] { return server.Done() && SocketGone(smtp); }));
        EXPECT_TRUE(server.Matched()) << server.Transcript();
        EXPECT_EQ(TheEnding(log), "sent");
        EXPECT_EQ(smtp.Winsock1().RemoteHostIP(), "127.0.0.1");
    }
}

}  // namespace
}  // namespace quillpost

// Names, copies and blind copies as they go out: every recipient in RCPT TO, To and Cc in the
// headers with their names as encoded words, a blind copy in no header; an address the "*@*.*"
// filter leaves out goes nowhere and is reported after the send.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "message/tests/mime_reader.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/scripted_smtp_server.h"

namespace quillpost {
namespace {

using testing::CaptureSmtpServer;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;
using Strings = std::vector<std::string>;

void Fill(SMTP& smtp, uint16_t port) {
    smtp.MailServer = "127.0.0.1";
    smtp.MailServerPort = port;
    smtp.MailFrom = "sender@mail.test";
    smtp.MailFromName = "Отправитель";
    smtp.MailSubject = "Копии";
    smtp.MailBody = "Текст";
    smtp.MailTo = "Иван Петров <ivan@mail.test>, \"Петров, Пётр\" <petr@mail.test>";
    smtp.MailCc = "Мария <maria@mail.test>; copy@mail.test";
    smtp.MailBcc = "Тайный <hidden@mail.test>";
}

bool Ended(SMTP& smtp) {
    return smtp.StatusText() == StepText(Step::Closed) && smtp.Winsock1().State() == sckClosed;
}

void ExpectHeadersOfTheCopies(const std::string& data) {
    EXPECT_EQ(data.find("hidden@mail.test"), std::string::npos) << data;
    EXPECT_EQ(data.find("Bcc"), std::string::npos) << data;
    const std::string head = data.substr(0, data.find("\r\n\r\n"));
    EXPECT_NE(head.find("\r\nTo: =?windows-1251?B?"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nCc: =?windows-1251?B?"), std::string::npos) << head;
    const testing::ReadMessage read = testing::ReadWithPython(data);
    EXPECT_EQ(read.To, (Strings{"ivan@mail.test", "petr@mail.test"}));
    EXPECT_EQ(read.ToNames, (Strings{"Иван Петров", "Петров, Пётр"}));
    EXPECT_EQ(read.Cc, (Strings{"maria@mail.test", "copy@mail.test"}));
    EXPECT_EQ(read.CcNames, (Strings{"Мария", ""}));
    EXPECT_EQ(read.Defects, Strings{});
}

TEST(SmtpRecipientsTest, EveryRecipientIsNamedInTheEnvelopeInOrder) {
    ScriptedSmtpServer server(R"(
        S: 220 ready
        C: HELO *
        S: 250 hello
        C: MAIL FROM:<sender@mail.test>
        S: 250 ok
        C: RCPT TO:<ivan@mail.test>
        S: 250 ok
        C: RCPT TO:<petr@mail.test>
        S: 250 ok
        C: RCPT TO:<maria@mail.test>
        S: 250 ok
        C: RCPT TO:<copy@mail.test>
        S: 250 ok
        C: RCPT TO:<hidden@mail.test>
        S: 250 ok
        C: DATA
        S: 354 go
        C: <message>
        S: 250 stored
        C: QUIT
        S: 221 bye
    )");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Fill(smtp, server.Port());
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return server.Done() && Ended(smtp); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    const Strings lines = log.WithoutProgress();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "sent"), lines.end()) << server.Transcript();
    ExpectHeadersOfTheCopies(server.Message());
}

TEST(SmtpRecipientsTest, RealServerGetsTheCopiesInTheEnvelopeAndTheBlindOneNowhereElse) {
    CaptureSmtpServer server;
    SMTP smtp;
    SmtpEventLog log(smtp);
    Fill(smtp, server.Port());
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Ended(smtp); }));
    const std::vector<CaptureSmtpServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(messages[0].To, (Strings{"ivan@mail.test", "petr@mail.test", "maria@mail.test",
                                       "copy@mail.test", "hidden@mail.test"}));
    ExpectHeadersOfTheCopies(messages[0].Data);
}

TEST(SmtpRecipientsTest, ReplyToAndReadReceiptGoIntoTheHeaders) {
    CaptureSmtpServer server;
    SMTP smtp;
    Fill(smtp, server.Port());
    smtp.MailReplyTo = "Секретарь <answers@почта.рф>";
    smtp.ReadReceipt = true;
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Ended(smtp); }));
    const std::vector<CaptureSmtpServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const testing::ReadMessage read = testing::ReadWithPython(messages[0].Data);
    EXPECT_EQ(read.ReplyTo, "answers@xn--80a1acny.xn--p1ai");
    EXPECT_EQ(read.ReceiptTo, "sender@mail.test");
}

TEST(SmtpRecipientsTest, ARefusedCopyStopsTheSendAndSaysTheLetterWentToNobody) {
    CaptureSmtpServer server(CaptureSmtpServer::Recipients::Reject);
    SMTP smtp;
    std::vector<std::string> errors;
    smtp.Events.ErrorSend = [&](const std::string& text) { errors.push_back(text); };
    Fill(smtp, server.Port());
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Ended(smtp); }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(
        errors[0].starts_with("Сервер не принял получателя «ivan@mail.test», поэтому "
                              "письмо не отправлено никому.\r\n"))
        << errors[0];
    EXPECT_NE(errors[0].find("\r\n550 "), std::string::npos) << errors[0];
    EXPECT_TRUE(server.Messages().empty());
}

TEST(SmtpRecipientsTest, ABadCopyOrReplyAddressStopsTheSendBeforeConnecting) {
    const struct {
        const char* name;
        std::string cc;
        std::string bcc;
        std::string replyTo;
        std::string error;
    } cases[] = {
        {"a space in a copy", "ivan petrov@mail.test", "", "",
         "Не удалось отправить письмо: в адресе «ivan petrov@mail.test» пробел, а в адресах "
         "пробелов не бывает."},
        {"no at sign in a blind copy", "", "boss", "",
         "Не удалось отправить письмо: «boss» не адрес электронной почты (нужен вид "
         "имя@домен.зона)."},
        {"two addresses for answers", "", "", "a@b.c, d@e.f",
         "Не удалось отправить письмо: для ответов можно указать только один адрес."},
    };
    for (const auto& c : cases) {
        SMTP smtp;
        SmtpEventLog log(smtp);
        testing::Address(smtp, 9);
        smtp.MailCc = c.cc;
        smtp.MailBcc = c.bcc;
        smtp.MailReplyTo = c.replyTo;
        smtp.Send();
        EXPECT_EQ(log.Lines(), Strings{"error: " + c.error}) << c.name;
        EXPECT_EQ(smtp.Winsock1().State(), sckClosed) << c.name;
    }
}

TEST(SmtpRecipientsTest, AddressesTheFilterLeavesOutGetNothingAndAreNamedAfterTheSend) {
    ScriptedSmtpServer server(R"(
        S: 220 ready
        C: HELO *
        S: 250 hello
        C: MAIL FROM:<sender@mail.test>
        S: 250 ok
        C: RCPT TO:<a@example.org>
        S: 250 ok
        C: RCPT TO:<copy@mail.test>
        S: 250 ok
        C: DATA
        S: 354 go
        C: <message>
        S: 250 stored
        C: QUIT
        S: 221 bye
    )");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Fill(smtp, server.Port());
    smtp.MailTo = "a@example.org; boss@localhost";
    smtp.MailCc = "Иван <ivan@mail>, copy@mail.test";
    smtp.MailBcc = "hidden@intranet";
    Strings droppedAtSent;
    smtp.Events.Sent = [&] { droppedAtSent = smtp.DroppedRecipients(); };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return server.Done() && Ended(smtp); }));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(droppedAtSent, (Strings{"boss@localhost", "ivan@mail", "hidden@intranet"}));
    EXPECT_EQ(smtp.DroppedRecipients(), droppedAtSent);
    const std::string head = server.Message().substr(0, server.Message().find("\r\n\r\n"));
    for (const char* dropped : {"boss@", "ivan@mail>", "hidden@"}) {
        EXPECT_EQ(head.find(dropped), std::string::npos) << dropped << "\n" << head;
    }

    // The next letter names everyone it is sent to: nothing is left out any more.
    CaptureSmtpServer capture;
    smtp.MailServerPort = capture.Port();
    smtp.MailTo = "a@example.org";
    smtp.MailCc.clear();
    smtp.MailBcc.clear();
    droppedAtSent = {"not set"};
    smtp.Send();
    EXPECT_TRUE(smtp.DroppedRecipients().empty());
    EXPECT_TRUE(RunLoopUntil([&] { return Ended(smtp) && !capture.Messages().empty(); }));
    EXPECT_EQ(droppedAtSent, Strings{});
}

TEST(SmtpRecipientsTest, AReadyMessageNamesTheEnvelopeAddressesTheFilterLeftOut) {
    CaptureSmtpServer server;
    SMTP smtp;
    smtp.MailServer = "127.0.0.1";
    smtp.MailServerPort = server.Port();
    smtp.MailFrom = "sender@mail.test";
    smtp.MailTo = "ivan@mail, a@example.org";
    const std::string message = "From: sender@mail.test\r\nSubject: ready\r\n\r\nText\r\n";
    smtp.ReadyMessage = Bytes(message.begin(), message.end());
    bool sent = false;
    smtp.Events.Sent = [&] { sent = true; };
    smtp.Send();
    EXPECT_TRUE(RunLoopUntil([&] { return Ended(smtp); }));
    EXPECT_TRUE(sent);
    const std::vector<CaptureSmtpServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].To, Strings{"a@example.org"});
    EXPECT_EQ(smtp.DroppedRecipients(), Strings{"ivan@mail"});
}

}  // namespace
}  // namespace quillpost

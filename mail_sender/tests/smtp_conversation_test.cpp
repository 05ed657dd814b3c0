// Whole conversations with a scripted server, one per row of the dialogue's transition table and
// per way it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_conversation.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "test_support/scripted_smtp_server.h"

namespace quillpost {
namespace {

using testing::AuthenticatedDialogue;
using testing::AuthenticatedPrefix;
using testing::Conversation;
using testing::RecipientRefused;
using testing::Refused;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;
using testing::Status;
using enum Step;

// A refusal in place of each reply of the dialogue: ErrorSend with the whole reply, explained
// (after the address for a recipient), the connection closed and no QUIT.
std::vector<Conversation> RefusalAtEachStep() {
    const char* const steps[] = {"greeting", "ehlo",     "auth",      "login", "password",
                                 "sender",   "first_to", "second_to", "data",  "message"};
    std::vector<Conversation> conversations;
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        for (const char* refusal : {"421 4.3.2 service not available", "554 5.0.0 refused"}) {
            Conversation conversation = AuthenticatedPrefix(step);
            conversation.name = std::string(steps[step]) + "_refused_" + std::string(refusal, 3);
            conversation.transcript += "S: " + std::string(refusal) + "\n";
            const std::string reply = std::string(refusal) + "\r\n";
            const std::string_view recipient = step == 6   ? "first@mail.test"
                                               : step == 7 ? "second@mail.test"
                                                           : "";
            conversation.events.push_back(recipient.empty() ? Refused(reply)
                                                            : RecipientRefused(recipient, reply));
            conversation.events.push_back(Status(Closed));
            conversations.push_back(conversation);
        }
    }
    return conversations;
}

std::vector<Conversation> Conversations() {
    Conversation authenticated = AuthenticatedPrefix(AuthenticatedDialogue().size());
    authenticated.name = "authenticated_two_recipients_then_221";
    std::vector<Conversation> conversations = {
        authenticated,
        {.name = "plain_two_recipients_then_221",
         .transcript = R"(
            S: 220 localhost ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<first@mail.test>
            S: 250 ok
            C: RCPT TO:<second@mail.test>
            S: 250 ok
            C: DATA
            S: 354 go ahead
            C: <message>
            S: 250 queued
            C: QUIT
            S: 221 bye
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingSender),
                    Status(SettingRecipient), Status(StartingData), Status(SendingMessage),
                    Status(Quitting), Status(Closed), "sent", Status(Closed)}},
        {.name = "one_recipient_accepted_with_251",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<only@mail.test>
            S: 251 user not local; will forward
            C: DATA
            S: 354 go ahead
            C: <message>
            S: 250 queued
            C: QUIT
            X:
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingRecipient),
                    Status(StartingData), Status(SendingMessage), Status(Quitting), Status(Closed),
                    "sent"},
         .mailTo = "only@mail.test"},
        {.name = "reply_251_with_recipients_left_advances",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<first@mail.test>
            S: 251 will forward
            C: RCPT TO:<second@mail.test>
            S: 250 ok
            C: DATA
            S: 354 go ahead
            C: <message>
            S: 250 queued
            C: QUIT
            X:
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingSender),
                    Status(SettingRecipient), Status(StartingData), Status(SendingMessage),
                    Status(Quitting), Status(Closed), "sent"}},
        {.name = "blank_login_means_no_authentication",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 554 stop here
         )",
         .events = {Status(Identifying), Status(SettingSender), "error: 554 stop here\r\n",
                    Status(Closed)},
         .login = "   ",
         .password = "secret"},
        {.name = "login_keeps_its_spaces",
         .transcript = R"(
            S: 220 ready
            C: EHLO *
            S: 250 AUTH LOGIN
            C: AUTH LOGIN
            S: 334 VXNlcm5hbWU6
            C: IHVzZXIg
            S: 334 UGFzc3dvcmQ6
            C: c2VjcmV0
            S: 535 5.7.8 authentication failed
         )",
         .events = {Status(Identifying), Status(Authenticating), Status(SendingLogin),
                    Status(SendingPassword), Refused("535 5.7.8 authentication failed\r\n"),
                    Status(Closed)},
         .login = " user ",
         .password = "secret"},
        {.name = "password_never_shown_in_an_error",
         .transcript = R"(
            S: 220 ready
            C: EHLO *
            S: 250 AUTH LOGIN
            C: AUTH LOGIN
            S: 334 VXNlcm5hbWU6
            C: dXNlcg==
            S: 334 UGFzc3dvcmQ6
            C: c2VjcmV0
            S: 535 c2VjcmV0 is not secret
         )",
         .events = {Status(Identifying), Status(Authenticating), Status(SendingLogin),
                    Status(SendingPassword), Refused("535 *** is not ***\r\n"), Status(Closed)},
         .login = "user",
         .password = "secret"},
        {.name = "greeting_again_starts_over_with_helo",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 220 ready again
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<only@mail.test>
            S: 421 enough
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(Identifying),
                    Status(SettingSender), Status(SettingRecipient),
                    RecipientRefused("only@mail.test", "421 enough\r\n"), Status(Closed)},
         .mailTo = "only@mail.test"},
        {.name = "data_asked_for_out_of_turn_ends_with_an_error",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 354 send it now
         )",
         .events = {Status(Identifying),
                    "error: Сервер прервал диалог на шаге «[1/9] Идентификация». Ответ сервера: "
                    "354 send it now\r\n",
                    Status(Closed)}},
        {.name = "reply_221_ends_with_an_error",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 221 closing
         )",
         .events = {Status(Identifying),
                    "error: Сервер прервал диалог на шаге «[1/9] Идентификация». Ответ сервера: "
                    "221 closing\r\n",
                    Status(Closed)}},
        {.name = "reply_252_ends_with_an_error",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 252 cannot verify
         )",
         .events = {Status(Identifying), Status(SettingSender),
                    "error: Сервер прервал диалог на шаге «[5/9] Установка отправителя». Ответ "
                    "сервера: 252 cannot verify\r\n",
                    Status(Closed)}},
        {.name = "text_without_a_code_ends_with_an_error",
         .transcript = R"(
            S: hello, this is no SMTP server
         )",
         .events = {"error: Сервер прервал диалог на шаге «Подключение к серверу». Ответ "
                    "сервера: hello, this is no SMTP server\r\n",
                    Status(Closed)}},
        {.name = "greeting_554_refuses",
         .transcript = R"(
            S: 554 no service here
         )",
         .events = {"error: 554 no service here\r\n", Status(Closed)}},
        {.name = "multiline_greeting_in_two_arrivals_gets_one_helo",
         .transcript = R"(
            S: 220-localhost first line
            S: 220 localhost second line
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 450 try later
         )",
         .events = {Status(Identifying), Status(SettingSender), Refused("450 try later\r\n"),
                    Status(Closed)}},
        {.name = "reply_split_inside_its_line",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 25\
            S: 0 hel\
            S: lo
            C: MAIL FROM:<sender@mail.test>
            S: 5\
            S: 50 no
         )",
         .events = {Status(Identifying), Status(SettingSender), "error: 550 no\r\n",
                    Status(Closed)}},
        {.name = "multiline_refusal_is_reported_whole",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<only@mail.test>
            S: 550-mailbox unavailable
            S: 550 see you
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingRecipient),
                    RecipientRefused("only@mail.test",
                                     "550-mailbox unavailable\r\n550 see you\r\n"),
                    Status(Closed)},
         .mailTo = "only@mail.test"},
        {.name = "body_lines_beginning_with_a_dot_are_stuffed",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<only@mail.test>
            S: 250 ok
            C: DATA
            S: 354 go ahead
            C: <message>
            S: 250 queued
            C: QUIT
            X:
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingRecipient),
                    Status(StartingData), Status(SendingMessage), Status(Quitting), Status(Closed),
                    "sent"},
         .mailTo = "only@mail.test",
         .body = "first\r\n.\r\n.. two\r\nlast\r\n."},
        {.name = "pieces_without_an_address_are_dropped",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<first@mail.test>
            S: 250 ok
            C: RCPT TO:<third@mail.test>
            S: 452 too many
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingSender),
                    Status(SettingRecipient),
                    RecipientRefused("third@mail.test", "452 too many\r\n"), Status(Closed)},
         .mailTo = "first@mail.test, nobody@localhost; third@mail.test;"},
        {.name = "idn_domains_go_out_as_a_labels",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM:<info@xn--e1afmkfd.xn--p1ai>
            S: 250 ok
            C: RCPT TO:<ivan@xn--80a1acny.xn--p1ai>
            S: 250 ok
            C: RCPT TO:<Mixed@Example.COM>
            S: 550 no such user
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingSender),
                    Status(SettingRecipient),
                    RecipientRefused("Mixed@Example.COM", "550 no such user\r\n"), Status(Closed)},
         // The recipients' filter wants an ASCII full stop after the at sign; the sender is not
         // filtered, so its full-width one is mapped by IDNA.
         .mailFrom = "info@Пример．РФ",
         .mailTo = "ivan@ПОЧТА.рф; Mixed@Example.COM"},
        {.name = "utf8_local_parts_go_out_with_smtputf8",
         .transcript = R"(
            S: 220 ready
            C: EHLO *
            S: 250-localhost
            S: 250-8BITMIME
            S: 250 smtputf8
            C: MAIL FROM:<иван@xn--80a1acny.xn--p1ai> BODY=8BITMIME SMTPUTF8
            S: 250 ok
            C: RCPT TO:<мария@xn--e1afmkfd.xn--p1ai>
            S: 250 ok
            C: DATA
            S: 354 go ahead
            C: <message>
            S: 250 queued
            C: QUIT
            X:
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingRecipient),
                    Status(StartingData), Status(SendingMessage), Status(Quitting), Status(Closed),
                    "sent"},
         .mailFrom = "иван@почта.рф",
         .mailTo = "мария@пример.рф"},
        {.name = "utf8_local_part_without_smtputf8_gets_only_quit",
         .transcript = R"(
            S: 220 ready
            C: EHLO *
            S: 250-localhost
            S: 250-SMTPUTF8X
            S: 250 8BITMIME
            C: QUIT
         )",
         .events = {Status(Identifying),
                    "error: Не удалось отправить письмо: этот сервер не принимает адрес "
                    "«мария@пример.рф» (он не поддерживает SMTPUTF8).",
                    Status(Closed)},
         .mailTo = "first@mail.test; мария@пример.рф"},
    };
    for (Conversation& refusal : RefusalAtEachStep()) {
        conversations.push_back(std::move(refusal));
    }
    for (Conversation& turn : testing::RepliesInAndOutOfTurn()) {
        conversations.push_back(std::move(turn));
    }
    for (Conversation& pipelined : testing::PipelinedConversations()) {
        conversations.push_back(std::move(pipelined));
    }
    return conversations;
}

class SmtpConversationTest : public ::testing::TestWithParam<Conversation> {};

TEST_P(SmtpConversationTest, RunsAsScripted) {
    const Conversation& conversation = GetParam();
    ScriptedSmtpServer server(conversation.transcript);
    SMTP smtp;
    SmtpEventLog log(smtp);
    smtp.MailServer = "127.0.0.1";
    smtp.MailServerPort = server.Port();
    smtp.MailFrom = conversation.mailFrom;
    smtp.MailFromName = "Отправитель";
    smtp.MailSubject = "Тема";
    smtp.MailBody = conversation.body;
    smtp.MailTo = conversation.mailTo;
    smtp.AuthLogin = conversation.login;
    smtp.AuthPassword = conversation.password;
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const std::string expectedData = testing::OnTheWire(smtp.MessageText());

    smtp.Send();
    const bool settled = RunLoopUntil([&] {
        return server.Done() &&
               (smtp.Winsock1().State() == sckClosed || smtp.Winsock1().State() == sckError);
    });

    const std::string transcript = "\nTranscript:\n" + server.Transcript();
    EXPECT_TRUE(settled) << transcript;
    EXPECT_TRUE(server.Matched()) << transcript;
    EXPECT_EQ(log.WithoutProgress(), conversation.events) << transcript;
    EXPECT_FALSE(log.Progress().empty());
    EXPECT_FALSE(smtp.Busy);
    if (conversation.transcript.find("C: <message>") != std::string::npos) {
        EXPECT_EQ(testing::WithoutDateLine(server.Message()),
                  testing::WithoutDateLine(expectedData))
            << transcript;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SmtpConversationTest, ::testing::ValuesIn(Conversations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillpost

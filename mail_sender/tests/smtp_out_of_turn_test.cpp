// Replies in and out of turn, each a whole conversation with a scripted server: a greeting again
// in any step starts the dialogue over and names every recipient again; any other reply below 400
// that answers no command sent ends the dialogue at once with the reply shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_conversation.h"

namespace quillpost {
namespace {

using testing::Conversation;
using testing::Exchange;
using testing::Prefix;
using testing::RecipientRefused;
using testing::Status;
using enum Step;

// The dialogue without authentication for the one recipient only@mail.test.
const std::vector<Exchange>& PlainDialogue() {
    static const std::vector<Exchange> exchanges = {
        {{"220 ready"}, {"HELO *"}, {Status(Identifying)}},
        {{"250 hello"}, {"MAIL FROM: <sender@mail.test>"}, {Status(SettingSender)}},
        {{"250 ok"}, {"RCPT TO:<only@mail.test>"}, {Status(SettingRecipient)}},
        {{"250 ok"}, {"DATA"}, {Status(StartingData)}},
        {{"354 go ahead"}, {"<message>"}, {Status(SendingMessage)}},
    };
    return exchanges;
}

std::string Ended(Step step, std::string_view reply) {
    return "error: Сервер прервал диалог на шаге «" + std::string(StepText(step)) +
           "». Ответ сервера: " + std::string(reply) + "\r\n";
}

// A positive reply where the command sent expects another: it answers nothing the client asked,
// so the dialogue cannot go on, and waiting would only wait out the time limit.
std::vector<Conversation> PositiveRepliesOutOfTurn() {
    const struct {
        const char* name;
        bool authenticated;
        std::size_t exchanges;  // of the dialogue, before the reply
        const char* reply;
        Step step;
    } cases[] = {
        {"reply_334_to_helo", false, 1, "334 not now", Identifying},
        {"reply_251_to_helo", false, 1, "251 nor that", Identifying},
        {"reply_235_to_mail_from", false, 2, "235 nor this", SettingSender},
        {"reply_334_to_rcpt_to", false, 3, "334 nor this", SettingRecipient},
        {"reply_250_instead_of_354_to_data", false, 4, "250 only 354 goes on", StartingData},
        {"reply_251_to_data", false, 4, "251 nor this", StartingData},
        {"reply_334_to_the_message", false, 5, "334 ignored", SendingMessage},
        {"reply_235_straight_to_auth_login", true, 2, "235 welcome anyway", Authenticating},
        {"reply_250_to_the_login_line", true, 3, "250 fine", SendingLogin},
        {"reply_334_to_the_password_line", true, 4, "334 again?", SendingPassword},
    };
    std::vector<Conversation> conversations;
    for (const auto& c : cases) {
        Conversation conversation = c.authenticated ? testing::AuthenticatedPrefix(c.exchanges)
                                                    : Prefix(PlainDialogue(), c.exchanges);
        if (!c.authenticated) {
            conversation.mailTo = "only@mail.test";
        }
        conversation.name = c.name;
        conversation.transcript += "S: " + std::string(c.reply) + "\n";
        conversation.events.push_back(Ended(c.step, c.reply));
        conversation.events.push_back(Status(Closed));
        conversations.push_back(conversation);
    }
    return conversations;
}

std::vector<Conversation> Conversations() {
    std::vector<Conversation> conversations = {
        {.name = "greeting_again_starts_over_with_helo",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM: <sender@mail.test>
            S: 220 ready again
            C: HELO *
            S: 250 hello
            C: MAIL FROM: <sender@mail.test>
            S: 250 ok
            C: RCPT TO:<only@mail.test>
            S: 421 enough
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(Identifying),
                    Status(SettingSender), Status(SettingRecipient),
                    RecipientRefused("only@mail.test", "421 enough\r\n"), Status(Closed)},
         .mailTo = "only@mail.test"},
        // A restart names every recipient again, not only those whose RCPT TO had not gone out.
        {.name = "greeting_again_after_the_first_of_two_recipients_names_both",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM: <sender@mail.test>
            S: 250 ok
            C: RCPT TO:<first@mail.test>
            S: 220 ready again
            C: HELO *
            S: 250 hello
            C: MAIL FROM: <sender@mail.test>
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
            X:
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingSender),
                    Status(Identifying), Status(SettingSender), Status(SettingSender),
                    Status(SettingRecipient), Status(StartingData), Status(SendingMessage),
                    Status(Quitting), Status(Closed), "sent"}},
        {.name = "recipients_named_again_after_all_were_sent",
         .transcript = R"(
            S: 220 ready
            C: HELO *
            S: 250 hello
            C: MAIL FROM: <sender@mail.test>
            S: 250 ok
            C: RCPT TO:<only@mail.test>
            S: 220 ready again
            C: HELO *
            S: 250 hello
            C: MAIL FROM: <sender@mail.test>
            S: 250 ok
            C: RCPT TO:<only@mail.test>
            S: 550 not this time
         )",
         .events = {Status(Identifying), Status(SettingSender), Status(SettingRecipient),
                    Status(Identifying), Status(SettingSender), Status(SettingRecipient),
                    RecipientRefused("only@mail.test", "550 not this time\r\n"), Status(Closed)},
         .mailTo = "only@mail.test"},
        // Out of turn, and showing the password would be worse: it is masked as in any reply.
        {.name = "reply_out_of_turn_is_shown_with_the_password_masked",
         .transcript = R"(
            S: 220 ready
            C: EHLO *
            S: 250 AUTH LOGIN
            C: AUTH LOGIN
            S: 334 VXNlcm5hbWU6
            C: dXNlcg==
            S: 334 UGFzc3dvcmQ6
            C: c2VjcmV0
            S: 250 c2VjcmV0 means secret
         )",
         .events = {Status(Identifying), Status(Authenticating), Status(SendingLogin),
                    Status(SendingPassword), Ended(SendingPassword, "250 *** means ***"),
                    Status(Closed)},
         .login = "user",
         .password = "secret"},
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
            C: MAIL FROM: <sender@mail.test>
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
    };
    for (Conversation& outOfTurn : PositiveRepliesOutOfTurn()) {
        conversations.push_back(std::move(outOfTurn));
    }
    return conversations;
}

class SmtpOutOfTurnTest : public ::testing::TestWithParam<Conversation> {};

TEST_P(SmtpOutOfTurnTest, RunsAsScripted) {
    testing::ExpectConversation(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, SmtpOutOfTurnTest, ::testing::ValuesIn(Conversations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillpost

// Conversations of replies in and out of turn: a greeting again in any step starts the dialogue
// over and names every recipient again; any other reply below 400 that answers no command sent
// ends the dialogue at once with the reply shown.
#include <string>
#include <vector>

#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_conversation.h"

namespace quillpost::testing {
namespace {

// ErrorSend for a reply that answers nothing sent: the step, then the reply as shown.
std::string Ended(Step step, std::string_view shown) {
    return "error: Сервер прервал диалог на шаге «" + std::string(StepText(step)) +
           "». Ответ сервера: " + std::string(shown) + "\r\n";
}

Conversation PlainPrefix(std::size_t count) {
    return Prefix(PlainDialogue(), count);
}

// A positive reply where the command sent expects another: it answers nothing the client asked,
// so the dialogue cannot go on, and waiting would only wait out the time limit.
std::vector<Conversation> PositiveRepliesOutOfTurn() {
    const struct {
        const char* name;
        Conversation (*prefix)(std::size_t exchanges);
        std::size_t exchanges;  // of the dialogue, before the reply
        std::string reply;
        Step step;
        std::string shown = reply;
    } cases[] = {
        {"reply_334_to_helo", PlainPrefix, 1, "334 not now", Step::Identifying},
        {"reply_251_to_helo", PlainPrefix, 1, "251 nor that", Step::Identifying},
        {"reply_235_to_mail_from", PlainPrefix, 2, "235 nor this", Step::SettingSender},
        {"reply_334_to_the_last_rcpt_to", PlainPrefix, 4, "334 nor this", Step::SettingRecipient},
        {"reply_250_instead_of_354_to_data", PlainPrefix, 5, "250 only 354 goes on",
         Step::StartingData},
        {"reply_251_to_data", PlainPrefix, 5, "251 nor this", Step::StartingData},
        {"reply_334_to_the_message", PlainPrefix, 6, "334 ignored", Step::SendingMessage},
        {"reply_235_straight_to_auth_login", AuthenticatedPrefix, 2, "235 welcome anyway",
         Step::Authenticating},
        {"reply_250_to_the_login_line", AuthenticatedPrefix, 3, "250 fine", Step::SendingLogin},
        {"reply_334_to_the_password_line", AuthenticatedPrefix, 4, "334 again?",
         Step::SendingPassword},
        // Shown, the password is masked as in any reply.
        {"reply_out_of_turn_is_shown_with_the_password_masked", AuthenticatedPrefix, 4,
         "250 c2VjcmV0 means secret", Step::SendingPassword, "250 *** means ***"},
    };
    std::vector<Conversation> conversations;
    for (const auto& c : cases) {
        Conversation conversation = c.prefix(c.exchanges);
        conversation.name = c.name;
        conversation.transcript += "S: " + c.reply + "\n";
        conversation.events.push_back(Ended(c.step, c.shown));
        conversation.events.push_back(Status(Step::Closed));
        conversations.push_back(conversation);
    }
    return conversations;
}

// A greeting again after `before` exchanges of the plain dialogue: identification starts over
// and the transaction names every recipient again, up to exchange `until`.
Conversation GreetingAgain(std::string name, std::size_t before, std::size_t until) {
    Conversation conversation = Prefix(PlainDialogue(), before);
    conversation.name = std::move(name);
    Append(conversation, PlainDialogue(), 0, until);
    return conversation;
}

}  // namespace

std::vector<Conversation> RepliesInAndOutOfTurn() {
    Conversation firstOfTwo = GreetingAgain(
        "greeting_again_after_the_first_of_two_recipients_names_both", 3, PlainDialogue().size());
    firstOfTwo.transcript += "X:\n";
    // Refused: the second RCPT TO after the restart names the second recipient.
    Conversation allSent = GreetingAgain("recipients_named_again_after_all_were_sent", 4, 4);
    allSent.transcript += "S: 550 not this time\n";
    allSent.events.push_back(RecipientRefused("second@mail.test", "550 not this time\r\n"));
    allSent.events.push_back(Status(Step::Closed));
    std::vector<Conversation> conversations = {firstOfTwo, allSent};
    for (Conversation& outOfTurn : PositiveRepliesOutOfTurn()) {
        conversations.push_back(std::move(outOfTurn));
    }
    return conversations;
}

}  // namespace quillpost::testing

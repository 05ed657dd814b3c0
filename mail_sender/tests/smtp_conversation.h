#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "mail_sender/smtp_dialogue.h"

// Whole conversations with a scripted server: the transcript it plays and what the host is told.
namespace quillpost::testing {

using Lines = std::vector<std::string>;

// The log line of a step set through StatusChange.
std::string Status(Step step);

// The line the component puts before a refusal with this reply, for the codes the conversations
// use: a temporary failure (4xx), an unknown mailbox (550 5.1.1) and a refused login (535); empty
// for the others.
std::string Explanation(std::string_view reply);
// The event of a refusal, explained.
std::string Refused(std::string_view reply);
// The event of a refused recipient: the address and that the letter went to nobody, then the
// refusal explained.
std::string RecipientRefused(std::string_view address, std::string_view reply);

struct Conversation {
    std::string name{};
    std::string transcript{};
    Lines events{};  // what the host is told, the greeting wait's progress texts aside
    std::string login{};
    std::string password{};
    std::string mailFrom = "sender@mail.test";
    std::string mailTo = "first@mail.test; second@mail.test";
    std::string body = "Привет,\r\nмир.";
};

inline std::ostream& operator<<(std::ostream& out, const Conversation& conversation) {
    return out << conversation.name;
}

// One server reply (its lines, each an arrival), what the client answers with and what the host
// is told meanwhile.
struct Exchange {
    Lines reply;
    Lines client;
    Lines events;
};

// The dialogue with login "user", password "secret" and two recipients, exchange by exchange,
// ending with the 221 to QUIT.
const std::vector<Exchange>& AuthenticatedDialogue();
// The authenticated dialogue with the reply to EHLO offering the extensions (lines such as
// "250-SIZE 100") before AUTH LOGIN, and the client's MAIL FROM as given.
std::vector<Exchange> AuthenticatedDialogueOffering(const Lines& extensions, std::string mailFrom);
// The dialogue without authentication for the two recipients of Conversation, up to QUIT.
const std::vector<Exchange>& PlainDialogue();

// Exchanges from to to (not included) of the dialogue, added to the conversation's transcript
// and events.
void Append(Conversation& conversation, const std::vector<Exchange>& dialogue, std::size_t from,
            std::size_t to);
// The first `count` exchanges of the dialogue as a transcript and its events.
Conversation Prefix(const std::vector<Exchange>& dialogue, std::size_t count);
// The same of the authenticated dialogue, with its login and password.
Conversation AuthenticatedPrefix(std::size_t count);

// Conversations of replies in and out of turn (smtp_out_of_turn_conversations.cpp).
std::vector<Conversation> RepliesInAndOutOfTurn();

// Conversations with a server that offers PIPELINING (smtp_pipelined_conversations.cpp).
std::vector<Conversation> PipelinedConversations();

}  // namespace quillpost::testing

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

// ErrorSend for a refused RCPT TO: the address, then the whole reply.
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

// The first `count` exchanges of the dialogue as a transcript and its events.
Conversation Prefix(const std::vector<Exchange>& dialogue, std::size_t count);
// The same of the authenticated dialogue, with its login and password.
Conversation AuthenticatedPrefix(std::size_t count);

// Sends the conversation's message to a server that plays its transcript: the server must see
// every line it expects, the host must be told exactly the events, and a message the transcript
// takes must arrive as composed.
void ExpectConversation(const Conversation& conversation);

}  // namespace quillpost::testing

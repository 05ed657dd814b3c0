// Conversations with a server that offers PIPELINING: MAIL FROM, every RCPT TO and DATA go
// before any reply, the replies are judged in order as they come (one an arrival, several in one,
// or one split over two), and the first refusal ends the transaction with QUIT and nothing of
// the message, whatever follows it.
#include <string>
#include <vector>

#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_conversation.h"

namespace quillpost::testing {
namespace {

using enum Step;

// Up to the pipelined envelope for three recipients, after AUTH LOGIN, and what the host is
// told meanwhile.
Conversation Envelope() {
    std::vector<Exchange> dialogue = AuthenticatedDialogueOffering(
        {"250-PIPELINING", "250-8BITMIME"}, "MAIL FROM:<sender@mail.test> BODY=8BITMIME");
    dialogue[4].client.insert(dialogue[4].client.end(),
                              {"RCPT TO:<first@mail.test>", "RCPT TO:<second@mail.test>",
                               "RCPT TO:<third@mail.test>", "DATA"});
    return Prefix(dialogue, 5);
}

// The steps as the replies to the envelope are judged, without any command going out.
const Lines kEnvelopeAccepted = {Status(SettingSender), Status(SettingSender),
                                 Status(SettingRecipient), Status(StartingData)};

const Lines kSent = {Status(SendingMessage), Status(Quitting), Status(Closed), "sent"};

Conversation Pipelined(std::string name, std::string replies, std::vector<Lines> events) {
    Conversation conversation = Envelope();
    conversation.name = std::move(name);
    conversation.transcript += replies;
    conversation.login = "user";
    conversation.password = "secret";
    conversation.mailTo = "first@mail.test; second@mail.test; third@mail.test";
    for (const Lines& part : events) {
        conversation.events.insert(conversation.events.end(), part.begin(), part.end());
    }
    return conversation;
}

}  // namespace

std::vector<Conversation> PipelinedConversations() {
    const std::string sent = R"(
        C: <message>
        S: 250 queued
        C: QUIT
        S: 221 bye
    )";
    // The reply that ends it: after the address when it answers an RCPT TO.
    const auto refused = [](std::string_view address, std::string_view reply) {
        const std::string text = std::string(reply) + "\r\n";
        return Lines{address.empty() ? Refused(text) : RecipientRefused(address, text),
                     Status(Closed)};
    };
    return {
        Pipelined("pipelined_replies_one_an_arrival", R"(
            S: 250 sender ok
            S: 250 first ok
            S: 250 second ok
            S: 250 third ok
            S: 354 go ahead
        )" + sent,
                  {kEnvelopeAccepted, kSent, {Status(Closed)}}),
        Pipelined("pipelined_replies_merged_and_split",
                  R"(
            S: 250 sender ok<CRLF>250 first ok<CRLF>25\
            S: 0 second ok<CRLF>250 third ok<CRLF>354 go \
            S: ahead
        )" + sent,
                  {kEnvelopeAccepted, kSent, {Status(Closed)}}),
        // What comes after the refusal of the sender answers nothing it sends.
        Pipelined("pipelined_sender_refused",
                  R"(
            S: 550 5.7.1 sender refused<CRLF>503 no sender<CRLF>503 no sender<CRLF>503 no sender<CRLF>354 go ahead
            C: QUIT
        )",
                  {refused("", "550 5.7.1 sender refused")}),
        // The 354 that follows the refusal of one recipient gets no data.
        Pipelined("pipelined_second_of_three_recipients_refused",
                  R"(
            S: 250 sender ok<CRLF>250 first ok<CRLF>550 5.1.1 no such user<CRLF>250 third ok<CRLF>354 go ahead
            C: QUIT
        )",
                  {{Status(SettingSender), Status(SettingSender)},
                   refused("second@mail.test", "550 5.1.1 no such user")}),
        Pipelined("pipelined_all_recipients_refused",
                  R"(
            S: 250 sender ok
            S: 550 first unknown
            S: 550 second unknown
            S: 550 third unknown
            S: 554 no valid recipients
            C: QUIT
        )",
                  {{Status(SettingSender)}, refused("first@mail.test", "550 first unknown")}),
        Pipelined("pipelined_data_refused",
                  R"(
            S: 250 sender ok<CRLF>250 first ok<CRLF>250 second ok<CRLF>250 third ok
            S: 451 4.3.0 try again later
            C: QUIT
        )",
                  {kEnvelopeAccepted, refused("", "451 4.3.0 try again later")}),
    };
}

}  // namespace quillpost::testing

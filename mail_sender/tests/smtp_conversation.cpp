#include "mail_sender/tests/smtp_conversation.h"

#include "mail_sender/smtp_dialogue.h"

namespace quillpost::testing {

std::string Status(Step step) {
    return "status: " + std::string(StepText(step));
}

std::string Explanation(std::string_view reply) {
    if (reply.starts_with('4')) {
        return "Сервер временно не может принять письмо. Попробуйте отправить его позже.\r\n";
    }
    if (reply.starts_with("550 5.1.1")) {
        return "Такого почтового ящика нет: проверьте адрес получателя.\r\n";
    }
    if (reply.starts_with("535")) {
        return "Сервер не принял логин или пароль. Проверьте их в настройках сервера.\r\n";
    }
    return {};
}

std::string Refused(std::string_view reply) {
    return "error: " + Explanation(reply) + std::string(reply);
}

std::string RecipientRefused(std::string_view address, std::string_view reply) {
    return "error: Сервер не принял получателя «" + std::string(address) +
           "», поэтому письмо не отправлено никому.\r\n" + Explanation(reply) + std::string(reply);
}

const std::vector<Exchange>& AuthenticatedDialogue() {
    using enum Step;
    static const std::vector<Exchange> exchanges = {
        {{"220 localhost ready"}, {"EHLO *"}, {Status(Identifying)}},
        {{"250-localhost", "250-8BITMIME", "250 AUTH LOGIN"},
         {"AUTH LOGIN"},
         {Status(Authenticating)}},
        {{"334 VXNlcm5hbWU6"}, {"dXNlcg=="}, {Status(SendingLogin)}},
        {{"334 UGFzc3dvcmQ6"}, {"c2VjcmV0"}, {Status(SendingPassword)}},
        {{"235 2.7.0 Authentication successful"},
         {"MAIL FROM:<sender@mail.test> BODY=8BITMIME"},
         {Status(SettingSender)}},
        {{"250 sender ok"}, {"RCPT TO:<first@mail.test>"}, {Status(SettingSender)}},
        {{"250 first ok"}, {"RCPT TO:<second@mail.test>"}, {Status(SettingRecipient)}},
        {{"250 second ok"}, {"DATA"}, {Status(StartingData)}},
        {{"354 end data with <CR><LF>.<CR><LF>"}, {"<message>"}, {Status(SendingMessage)}},
        {{"250 queued"}, {"QUIT"}, {Status(Quitting), Status(Closed), "sent"}},
        {{"221 bye"}, {}, {Status(Closed)}},
    };
    return exchanges;
}

std::vector<Exchange> AuthenticatedDialogueOffering(const Lines& extensions, std::string mailFrom) {
    std::vector<Exchange> exchanges = AuthenticatedDialogue();
    Lines& ehloReply = exchanges[1].reply;
    ehloReply = {"250-localhost"};
    ehloReply.insert(ehloReply.end(), extensions.begin(), extensions.end());
    ehloReply.push_back("250 AUTH LOGIN");
    exchanges[4].client = {std::move(mailFrom)};
    return exchanges;
}

const std::vector<Exchange>& PlainDialogue() {
    using enum Step;
    static const std::vector<Exchange> exchanges = {
        {{"220 ready"}, {"HELO *"}, {Status(Identifying)}},
        {{"250 hello"}, {"MAIL FROM:<sender@mail.test>"}, {Status(SettingSender)}},
        {{"250 ok"}, {"RCPT TO:<first@mail.test>"}, {Status(SettingSender)}},
        {{"250 ok"}, {"RCPT TO:<second@mail.test>"}, {Status(SettingRecipient)}},
        {{"250 ok"}, {"DATA"}, {Status(StartingData)}},
        {{"354 go ahead"}, {"<message>"}, {Status(SendingMessage)}},
        {{"250 queued"}, {"QUIT"}, {Status(Quitting), Status(Closed), "sent"}},
    };
    return exchanges;
}

void Append(Conversation& conversation, const std::vector<Exchange>& dialogue, std::size_t from,
            std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const Exchange& exchange = dialogue[i];
        for (const std::string& line : exchange.reply) {
            conversation.transcript += "S: " + line + "\n";
        }
        for (const std::string& line : exchange.client) {
            conversation.transcript += "C: " + line + "\n";
        }
        conversation.events.insert(conversation.events.end(), exchange.events.begin(),
                                   exchange.events.end());
    }
}

Conversation Prefix(const std::vector<Exchange>& dialogue, std::size_t count) {
    Conversation conversation;
    Append(conversation, dialogue, 0, count);
    return conversation;
}

Conversation AuthenticatedPrefix(std::size_t count) {
    Conversation conversation = Prefix(AuthenticatedDialogue(), count);
    conversation.login = "user";
    conversation.password = "secret";
    return conversation;
}

}  // namespace quillpost::testing

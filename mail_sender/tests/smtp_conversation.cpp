#include "mail_sender/tests/smtp_conversation.h"

#include <gtest/gtest.h>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "test_support/scripted_smtp_server.h"

namespace quillpost::testing {

std::string Status(Step step) {
    return "status: " + std::string(StepText(step));
}

std::string RecipientRefused(std::string_view address, std::string_view reply) {
    return "error: Сервер не принял получателя «" + std::string(address) + "»:\r\n" +
           std::string(reply);
}

const std::vector<Exchange>& AuthenticatedDialogue() {
    using enum Step;
    static const std::vector<Exchange> exchanges = {
        {{"220 localhost ready"}, {"EHLO *"}, {Status(Identifying)}},
        {{"250-localhost", "250 AUTH LOGIN"}, {"AUTH LOGIN"}, {Status(Authenticating)}},
        {{"334 VXNlcm5hbWU6"}, {"dXNlcg=="}, {Status(SendingLogin)}},
        {{"334 UGFzc3dvcmQ6"}, {"c2VjcmV0"}, {Status(SendingPassword)}},
        {{"235 2.7.0 Authentication successful"},
         {"MAIL FROM: <sender@mail.test>"},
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

Conversation Prefix(const std::vector<Exchange>& dialogue, std::size_t count) {
    Conversation conversation;
    for (std::size_t i = 0; i < count; ++i) {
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
    return conversation;
}

Conversation AuthenticatedPrefix(std::size_t count) {
    Conversation conversation = Prefix(AuthenticatedDialogue(), count);
    conversation.login = "user";
    conversation.password = "secret";
    return conversation;
}

void ExpectConversation(const Conversation& conversation) {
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
    const std::string expectedData = OnTheWire(smtp.MessageText());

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
        EXPECT_EQ(WithoutDateLine(server.Message()), WithoutDateLine(expectedData)) << transcript;
    }
}

}  // namespace quillpost::testing

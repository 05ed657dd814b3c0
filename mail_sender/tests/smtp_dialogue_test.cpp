#include "mail_sender/smtp_dialogue.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpost {
namespace {

using namespace smtp_step;
using enum DialogueAction;

struct Case {
    double code;
    std::string_view step;
    Credentials credentials;
    DialogueAction action;
};

TEST(SmtpDialogueTest, TransitionTable) {
    const Case cases[] = {
        {220, "", Credentials::Missing, Identify},
        {220, StartingData, Credentials::Missing, Identify},
        {250, Identifying, Credentials::Given, Authenticate},
        {250, Identifying, Credentials::Missing, SetSender},
        {334, Authenticating, Credentials::Given, SendLogin},
        {334, SendingLogin, Credentials::Given, SendPassword},
        {235, SendingPassword, Credentials::Given, SetSender},
        {250, SettingSender, Credentials::Missing, SetRecipient},
        {251, SettingSender, Credentials::Missing, SetRecipient},
        {250, SettingRecipient, Credentials::Missing, StartData},
        {251, SettingRecipient, Credentials::Missing, StartData},
        {354, StartingData, Credentials::Missing, SendMessage},
        {250, SendingMessage, Credentials::Missing, Quit},
        // Positive replies that the step does not expect are ignored.
        {250, StartingData, Credentials::Missing, Ignore},
        {250, "", Credentials::Missing, Ignore},
        {250, Closed, Credentials::Missing, Ignore},
        {334, Identifying, Credentials::Given, Ignore},
        {334, SendingPassword, Credentials::Given, Ignore},
        {235, Identifying, Credentials::Given, Ignore},
        {251, Identifying, Credentials::Missing, Ignore},
        {251, SendingMessage, Credentials::Missing, Ignore},
        // Steps are compared as exact texts.
        {250, "[1/9] идентификация", Credentials::Missing, Ignore},
        {250, "[1/9] Идентификация ", Credentials::Missing, Ignore},
        // Refusals end with ErrorSend, anything else below 400 closes.
        {400, SettingSender, Credentials::Missing, Fail},
        {421, "", Credentials::Missing, Fail},
        {554, Identifying, Credentials::Missing, Fail},
        {999, SendingMessage, Credentials::Missing, Fail},
        // 354 out of turn: the server would take the message for commands.
        {354, Identifying, Credentials::Missing, Close},
        {354, SettingRecipient, Credentials::Missing, Close},
        {354, SendingMessage, Credentials::Missing, Close},
        {221, Quitting, Credentials::Missing, Close},
        {252, SettingSender, Credentials::Missing, Close},
        {0, Identifying, Credentials::Missing, Close},
        {399, Identifying, Credentials::Missing, Close},
        {250.5, Identifying, Credentials::Missing, Close},
        {25, Identifying, Credentials::Missing, Close},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextAction(c.code, c.step, c.credentials), c.action)
            << c.code << " in \"" << c.step << "\"";
    }
}

}  // namespace
}  // namespace quillpost

#include "mail_sender/smtp_dialogue.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpost {
namespace {

using enum DialogueAction;
using enum Step;

struct Case {
    double code;
    Step step;
    Facts facts;
    DialogueAction action;
    Security mode = Security::None;
};

constexpr Facts kGiven = Facts::Credentials;
constexpr Facts kMissing = Facts::None;

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.code << " in \"" << StepText(c.step) << "\" (step " << static_cast<int>(c.step)
               << "), facts " << static_cast<int>(c.facts) << ", mode " << static_cast<int>(c.mode);
}

TEST(SmtpDialogueTest, TransitionTable) {
    const Case cases[] = {
        {220, None, kMissing, Identify},
        {220, StartingData, kMissing, Identify},
        {250, Identifying, kGiven, Authenticate},
        {250, Identifying, kMissing, SetSender},
        {334, Authenticating, kGiven, SendLogin},
        {334, SendingLogin, kGiven, SendPassword},
        {235, SendingPassword, kGiven, SetSender},
        {250, SettingSender, kMissing, SetRecipient},
        {251, SettingSender, kMissing, SetRecipient},
        {250, SettingRecipient, kMissing, StartData},
        {251, SettingRecipient, kMissing, StartData},
        {354, StartingData, kMissing, SendMessage},
        {250, SendingMessage, kMissing, Quit},
        // Positive replies that the step does not expect answer nothing the client sent.
        {250, StartingData, kMissing, Close},
        {250, None, kMissing, Close},
        {250, Closed, kMissing, Close},
        {334, Identifying, kGiven, Close},
        {334, SendingPassword, kGiven, Close},
        {235, Identifying, kGiven, Close},
        {235, Authenticating, kGiven, Close},
        {251, Identifying, kMissing, Close},
        {251, SendingMessage, kMissing, Close},
        // Refusals end with ErrorSend, anything else below 400 closes.
        {400, SettingSender, kMissing, Fail},
        {421, None, kMissing, Fail},
        {554, Identifying, kMissing, Fail},
        {999, SendingMessage, kMissing, Fail},
        // 354 out of turn: the server would take the message for commands.
        {354, Identifying, kMissing, Close},
        {354, SettingRecipient, kMissing, Close},
        {354, SendingMessage, kMissing, Close},
        {221, Quitting, kMissing, Close},
        {252, SettingSender, kMissing, Close},
        {0, Identifying, kMissing, Close},
        {399, Identifying, kMissing, Close},
        {250.5, Identifying, kMissing, Close},
        {25, Identifying, kMissing, Close},
        // An address in UTF-8 goes nowhere without SMTPUTF8 in the reply to EHLO.
        {250, Identifying, Facts::Utf8Refused, RefuseAddress},
        {250, Identifying, kGiven | Facts::Utf8Refused, RefuseAddress},
        {250, SettingSender, Facts::Utf8Refused, SetRecipient},
        {554, Identifying, Facts::Utf8Refused, Fail},
        // The plain dialogue keeps AUTH LOGIN whatever the server offers.
        {250, Identifying, kGiven | Facts::PlainOffered | Facts::LoginOffered, Authenticate},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextAction(c.code, c.step, c.mode, c.facts), c.action) << c;
    }
}

TEST(SmtpDialogueTest, EncryptedRowsOfTheTable) {
    constexpr Security kStartTls = Security::StartTls;
    constexpr Security kImplicit = Security::ImplicitTls;
    constexpr Facts kInClear = Facts::InClear;
    const Case cases[] = {
        // STARTTLS: required, asked for in clear, its 220 starts the handshake.
        {250, Identifying, kInClear | Facts::StartTlsOffered, RequestTls, kStartTls},
        {250, Identifying, kInClear | Facts::StartTlsOffered | kGiven, RequestTls, kStartTls},
        {250, Identifying, kInClear | Facts::StartTlsOffered | Facts::Utf8Refused, RequestTls,
         kStartTls},
        {250, Identifying, kInClear | kGiven | Facts::PlainOffered, StartTlsMissing, kStartTls},
        {220, RequestingTls, kInClear, StartTls, kStartTls},
        {250, RequestingTls, kInClear, StartTlsRefused, kStartTls},
        {454, RequestingTls, kInClear, Fail, kStartTls},
        // After the handshake, and with implicit TLS from the start.
        {220, Securing, Facts::None, Identify, kImplicit},
        {250, Identifying, kGiven | Facts::PlainOffered | Facts::LoginOffered, AuthenticatePlain,
         kStartTls},
        {250, Identifying, kGiven | Facts::PlainOffered, AuthenticatePlain, kImplicit},
        {250, Identifying, kGiven | Facts::LoginOffered, Authenticate, kImplicit},
        {250, Identifying, kGiven, NoPasswordLogin, kImplicit},
        {250, Identifying, kGiven | Facts::PlainOffered | Facts::Utf8Refused, RefuseAddress,
         kImplicit},
        {250, Identifying, Facts::StartTlsOffered, SetSender, kStartTls},
        {250, Identifying, Facts::None, SetSender, kImplicit},
        {235, AuthenticatingPlain, kGiven, SetSender, kImplicit},
        {334, AuthenticatingPlain, kGiven, Fail, kImplicit},
        {535, AuthenticatingPlain, kGiven, Fail, kStartTls},
        {220, AuthenticatingPlain, kGiven, Identify, kStartTls},
        {334, Authenticating, kGiven, SendLogin, kImplicit},
        {250, SettingSender, Facts::None, SetRecipient, kStartTls},
        {250, SendingMessage, Facts::None, Quit, kImplicit},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextAction(c.code, c.step, c.mode, c.facts), c.action) << c;
    }
}

// A probe goes through STARTTLS when chosen and ends at the reply to EHLO, before AUTH or MAIL.
TEST(SmtpDialogueTest, ProbeRowsOfTheTable) {
    constexpr Facts kProbing = Facts::Probing;
    const Case cases[] = {
        {250, Identifying, kProbing, Probed},
        {250, Identifying, kProbing | kGiven, Probed},
        {250, Identifying, kProbing | Facts::Utf8Refused, Probed},
        {250, Identifying, kProbing | kGiven | Facts::PlainOffered, Probed, Security::ImplicitTls},
        {250, Identifying, kProbing | Facts::InClear | Facts::StartTlsOffered, RequestTls,
         Security::StartTls},
        {250, Identifying, kProbing | Facts::InClear, StartTlsMissing, Security::StartTls},
        {250, Identifying, kProbing, Probed, Security::StartTls},
        {554, None, kProbing, Fail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextAction(c.code, c.step, c.mode, c.facts), c.action) << c;
    }
}

// The step texts are what the host is shown, exactly.
TEST(SmtpDialogueTest, StepTexts) {
    const std::pair<Step, std::string_view> texts[] = {
        {None, ""},
        {Securing, "[1/9] Установка защищённого соединения"},
        {Identifying, "[1/9] Идентификация"},
        {RequestingTls, "[1/9] Запрос шифрования"},
        {Authenticating, "[2/9] Авторизация"},
        {AuthenticatingPlain, "[2/9] Авторизация"},
        {SendingLogin, "[3/9] Авторизация логина"},
        {SendingPassword, "[4/9] Авторизация пароля"},
        {SettingSender, "[5/9] Установка отправителя"},
        {SettingRecipient, "[6/9] Установка получателя"},
        {StartingData, "[7/9] Создание письма"},
        {SendingMessage, "[8/9] Отправка письма"},
        {Quitting, "[9/9] Закрытие соединения"},
        {Closed, "Соединение закрыто"},
    };
    for (const auto& [step, text] : texts) {
        EXPECT_EQ(StepText(step), text) << static_cast<int>(step);
    }
}

}  // namespace
}  // namespace quillpost

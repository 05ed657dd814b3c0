#include "mail_sender/smtp_dialogue.h"

#include <optional>

namespace quillpost {
namespace {

using enum DialogueAction;
using enum Step;

// The encryption modes a row holds for.
enum class Modes : uint8_t {
    Plain = 1 << 0,
    StartTls = 1 << 1,
    ImplicitTls = 1 << 2,
    Encrypted = StartTls | ImplicitTls,
    Any = Plain | Encrypted,
};

bool Holds(Modes modes, Security mode) {
    const Modes bit = mode == Security::None       ? Modes::Plain
                      : mode == Security::StartTls ? Modes::StartTls
                                                   : Modes::ImplicitTls;
    return (static_cast<uint8_t>(modes) & static_cast<uint8_t>(bit)) != 0;
}

struct Transition {
    std::optional<double> code;  // nullopt: any code below 400
    std::optional<Step> step;    // nullopt: in any step
    Modes modes;
    Facts needs;  // every one of them must hold
    DialogueAction action;
};

constexpr std::nullopt_t kAnyCode = std::nullopt;
constexpr std::nullopt_t kAnyStep = std::nullopt;

// Rows are tried in order; the first that matches decides.
constexpr Transition kTransitions[] = {
    // The session half. A greeting in any step starts identification again; only the 220 to
    // STARTTLS means something else.
    {220, RequestingTls, Modes::StartTls, Facts::None, StartTls},
    {kAnyCode, RequestingTls, Modes::StartTls, Facts::None, StartTlsRefused},
    {220, kAnyStep, Modes::Any, Facts::None, Identify},
    // STARTTLS is required once chosen (RFC 3207, section 4); after the handshake the server is
    // asked again, and what it said in clear is forgotten.
    {250, Identifying, Modes::StartTls, Facts::InClear | Facts::StartTlsOffered, RequestTls},
    {250, Identifying, Modes::StartTls, Facts::InClear, StartTlsMissing},
    // A probe ends where a send would begin to authenticate or name the sender.
    {250, Identifying, Modes::Any, Facts::Probing, Probed},
    // Without SMTPUTF8 an address in UTF-8 must not reach the server (RFC 6531, section 3.4).
    {250, Identifying, Modes::Any, Facts::Utf8Refused, RefuseAddress},
    {250, Identifying, Modes::Plain, Facts::Credentials, Authenticate},
    {250, Identifying, Modes::Encrypted, Facts::Credentials | Facts::PlainOffered,
     AuthenticatePlain},
    {250, Identifying, Modes::Encrypted, Facts::Credentials | Facts::LoginOffered, Authenticate},
    {250, Identifying, Modes::Encrypted, Facts::Credentials, NoPasswordLogin},
    {250, Identifying, Modes::Any, Facts::None, SetSender},
    {334, Authenticating, Modes::Any, Facts::None, SendLogin},
    {334, SendingLogin, Modes::Any, Facts::None, SendPassword},
    {235, SendingPassword, Modes::Any, Facts::None, SetSender},
    {235, AuthenticatingPlain, Modes::Encrypted, Facts::None, SetSender},
    {kAnyCode, AuthenticatingPlain, Modes::Encrypted, Facts::None, Fail},
    // The transaction half.
    {250, SettingSender, Modes::Any, Facts::None, SetRecipient},
    {251, SettingSender, Modes::Any, Facts::None, SetRecipient},
    {250, SettingRecipient, Modes::Any, Facts::None, StartData},
    {251, SettingRecipient, Modes::Any, Facts::None, StartData},
    {354, StartingData, Modes::Any, Facts::None, SendMessage},
    {250, SendingMessage, Modes::Any, Facts::None, Quit},
};

}  // namespace

std::string_view StepText(Step step) {
    switch (step) {
        case None:
            return "";
        case Securing:
            return "[1/9] Установка защищённого соединения";
        case Identifying:
            return "[1/9] Идентификация";
        case RequestingTls:
            return "[1/9] Запрос шифрования";
        case Authenticating:
        case AuthenticatingPlain:
            return "[2/9] Авторизация";
        case SendingLogin:
            return "[3/9] Авторизация логина";
        case SendingPassword:
            return "[4/9] Авторизация пароля";
        case SettingSender:
            return "[5/9] Установка отправителя";
        case SettingRecipient:
            return "[6/9] Установка получателя";
        case StartingData:
            return "[7/9] Создание письма";
        case SendingMessage:
            return "[8/9] Отправка письма";
        case Quitting:
            return "[9/9] Закрытие соединения";
        case Closed:
            return "Соединение закрыто";
    }
    return "";
}

DialogueAction NextAction(double replyCode, Step step, Security mode, Facts facts) {
    if (replyCode >= 400) {
        return Fail;
    }
    for (const Transition& row : kTransitions) {
        if ((!row.code || *row.code == replyCode) && (!row.step || *row.step == step) &&
            Holds(row.modes, mode) && (facts & row.needs) == row.needs) {
            return row.action;
        }
    }
    // Replies are assembled, so each answers one command: one that fits no row answers nothing
    // the client sent (a 354 to another command would have the message taken for commands).
    return Close;
}

}  // namespace quillpost

#pragma once

#include <string_view>

// The reply-driven SMTP dialogue: its steps and what each complete server reply leads to.
namespace quillpost {

// The steps, which are at once the states of the dialogue and the progress texts the host shows.
// Each names the last thing sent.
namespace smtp_step {
inline constexpr std::string_view Identifying = "[1/9] Идентификация";        // HELO or EHLO
inline constexpr std::string_view RequestingTls = "[1/9] Запрос шифрования";  // STARTTLS
// The TLS handshake: at connect (SSL/TLS) or after the 220 to STARTTLS.
inline constexpr std::string_view Securing = "[1/9] Установка защищённого соединения";
inline constexpr std::string_view Authenticating = "[2/9] Авторизация";
inline constexpr std::string_view SendingLogin = "[3/9] Авторизация логина";
inline constexpr std::string_view SendingPassword = "[4/9] Авторизация пароля";
inline constexpr std::string_view SettingSender = "[5/9] Установка отправителя";  // or a recipient
inline constexpr std::string_view SettingRecipient = "[6/9] Установка получателя";  // the last
inline constexpr std::string_view StartingData = "[7/9] Создание письма";
inline constexpr std::string_view SendingMessage = "[8/9] Отправка письма";
inline constexpr std::string_view Quitting = "[9/9] Закрытие соединения";
inline constexpr std::string_view Closed = "Соединение закрыто";
}  // namespace smtp_step

enum class DialogueAction {
    Identify,      // HELO, or EHLO when authenticating
    Authenticate,  // AUTH LOGIN
    SendLogin,     // the Base64 login line
    SendPassword,  // the Base64 password line
    SetSender,     // MAIL FROM
    SetRecipient,  // RCPT TO for the next recipient
    StartData,     // DATA
    SendMessage,   // the message, then the end of data
    Quit,          // QUIT, close, Sent
    Ignore,        // wait for the next reply
    Fail,          // ErrorSend with the reply, close
    Close,         // close without ErrorSend
};

enum class Credentials { Given, Missing };

// What to do with a complete reply of the given code in the given step. Exact texts are compared.
DialogueAction NextAction(double replyCode, std::string_view statusText, Credentials credentials);

}  // namespace quillpost

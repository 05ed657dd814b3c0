#pragma once

#include <string>
#include <string_view>

// The texts ErrorSend carries when encrypted submission (STARTTLS or SSL/TLS) cannot go on. Each
// ends the dialogue before anything else is sent.
namespace quillpost {

// STARTTLS was chosen and the server's EHLO reply does not offer it.
inline constexpr std::string_view kStartTlsNotOfferedText =
    "Сервер не предлагает STARTTLS, а без шифрования письмо не отправляется.";

// Bytes came after the 220 to STARTTLS, before the handshake (response injection).
inline constexpr std::string_view kInjectedReplyText =
    "Сервер прислал лишние данные вслед за согласием на STARTTLS, до начала шифрования; "
    "соединение прервано, письмо не отправлено.";

// A login and password are given and the server offers neither AUTH PLAIN nor AUTH LOGIN.
inline constexpr std::string_view kNoPasswordLoginText =
    "Сервер не предлагает вход по паролю (AUTH PLAIN или AUTH LOGIN).";

// A reply below 400 to STARTTLS other than 220.
std::string StartTlsRefusedText(std::string_view reply);

// The TLS session failed; description is the socket control's text for it (the cause and the
// certificate).
std::string SecureConnectionFailedText(std::string_view step, std::string_view description);

}  // namespace quillpost

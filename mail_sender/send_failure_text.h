#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts ErrorSend carries when a send fails for another reason than a refusal by the server.
// Each says what happened and, once connected, at which step (a step text of the dialogue, or
// kConnectingStep before the greeting).
namespace quillpost {

inline constexpr std::string_view kConnectingStep = "Подключение к серверу";

inline constexpr std::string_view kNoRecipientText =
    "Не удалось отправить письмо: в списке получателей нет ни одного адреса вида имя@домен.зона.";

// The connection could not be made: refused, name not found, unreachable, or a failure to start.
std::string ConnectFailureText(std::string_view server, int32_t port, int32_t error);

// The host has several addresses and none of them took the connection; the error is the last.
std::string AllAddressesFailedText(std::string_view server, int32_t port, int32_t addresses,
                                   int32_t error);

// The server closed the connection (error 0), or it broke off with the given error: as the
// control reported it, or as handing data to the socket failed.
std::string ConnectionLostText(std::string_view step, int32_t error);

// No reply within the limit.
std::string TimeoutText(std::string_view step, int32_t seconds);

// A reply line or a reply beyond the assembler's bounds.
std::string ReplyTooLongText(std::string_view step);

// A reply that came while the message was still going out.
std::string EarlyReplyText(std::string_view step, std::string_view reply);

// A server that does not offer SMTPUTF8 for an address (as typed) that needs it.
std::string NoSmtpUtf8Text(std::string_view address);

// The message is larger than the SIZE the server offers (RFC 1870).
std::string TooLargeText(uint64_t size, uint64_t limit);

// A reply below 400 that ends the dialogue (221 to a command, or no code at all).
std::string EndingReplyText(std::string_view step, std::string_view reply);

}  // namespace quillpost

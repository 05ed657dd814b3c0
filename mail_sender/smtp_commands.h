#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/typed_value.h"

// The client side of SMTP as the dialogue speaks it: command texts (RFC 5321, section 4.1.1,
// AUTH of RFC 4954, STARTTLS of RFC 3207), reply lines (section 4.2) and data transparency
// (section 4.5.2).
namespace quillpost {

inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kAuthLoginCommand = "AUTH LOGIN\r\n";
inline constexpr std::string_view kDataCommand = "DATA\r\n";
inline constexpr std::string_view kEndOfData = "\r\n.\r\n";
inline constexpr std::string_view kQuitCommand = "QUIT\r\n";
inline constexpr std::string_view kStartTlsCommand = "STARTTLS\r\n";

std::string HeloCommand(std::string_view localHostName);
std::string EhloCommand(std::string_view clientName);
// The name EHLO gives (RFC 5321, section 4.1.4): the host name when it is fully qualified (holds
// a dot and is no dotted address), else the address literal of the connection's local address.
std::string ClientName(std::string_view hostName, std::string_view localAddress);
// Whether the envelope carries addresses in UTF-8 (RFC 6531, section 3.4).
enum class EnvelopeText { Ascii, Utf8 };
// Whether the message is declared as 8-bit MIME (RFC 6152).
enum class BodyType { Unstated, EightBitMime };

// "MAIL FROM:<" and the sender without a space before the path (RFC 5321, section 4.1.2), then
// " SIZE=" and the message's size when given (RFC 1870), " BODY=8BITMIME" for an 8-bit body and
// " SMTPUTF8" for UTF-8.
std::string MailFromCommand(std::string_view sender, EnvelopeText text = EnvelopeText::Ascii,
                            std::optional<uint64_t> size = std::nullopt,
                            BodyType body = BodyType::Unstated);
// "RCPT TO:<" without one.
std::string RcptToCommand(std::string_view recipient);
// The initial response of RFC 4616: NUL, login, NUL, password, in UTF-8 as given, in Base64.
std::string AuthPlainResponse(std::string_view login, std::string_view password);
// "AUTH PLAIN " and AuthPlainResponse.
std::string AuthPlainCommand(std::string_view login, std::string_view password);

// The code of a reply: the number its first three characters form, blanks ignored; 0 when they
// do not begin with one. Not rounded ("2.5 ok" gives 2.5).
double ReplyCode(std::string_view reply);

// A line (without its line end) of a multi-line reply that more lines follow: "ddd-".
bool IsContinuationLine(std::string_view line);

// The message with every line that begins with "." given one more "." in front, as pieces to send
// one after the other. Only the lines that start before linesEnd are looked at: a caller that
// knows the rest can hold no such line (Base64 parts) saves the scan. When no line needs a dot,
// the message itself is the only piece, moved rather than copied. Otherwise the message's own
// buffer is the second piece, its front rewritten with the stuffed text up to the last dotted line
// but for that text's first bytes, which make the small first piece; so nothing after the last
// dotted line is copied and the message is held only once.
std::vector<Bytes> DotStuffedPieces(Bytes message, std::size_t linesEnd = SIZE_MAX);

}  // namespace quillpost

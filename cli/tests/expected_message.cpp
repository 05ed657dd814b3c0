/*
 * Makes two message texts comparable as whole strings. MessageText writes the expected message
 * with placeholders already in it, and Masked puts the same placeholders into a real message
 * wherever the changing part has the right form. The spelling of "<date>", "{id}" and "{random}"
 * must therefore agree between the two functions. A part of the wrong form is left as it is and
 * makes the comparison fail.
 */
#include "cli/tests/expected_message.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace quillpost::testing {

std::string MessageText(const ExpectedMessage& message) {
    // A delimiter line is the boundary parameter with two more dashes in front, which is why this
    // has six and the header below has four.
    const std::string boundary = "------=_NextPart_{random}";
    // Opens an encoded word in Base64; the caller's payload follows and "?=" closes it.
    const std::string word = "=?" + message.Charset + "?B?";
    // The spaces on both sides of the ">" after the sender's address are part of the expected
    // bytes, so they must not be tidied away.
    std::string text = "X-Priority: " + std::to_string(message.Priority) + "\r\n" +
                       "From: " + word + message.FromNameBase64 + "?= <" + message.From +
                       " > \r\n" + "To: " + message.To + "\r\n" + "Subject: " + word +
                       message.SubjectBase64 + "?=\r\n" +
                       "Date: <date>\r\n"
                       "Message-ID: <{id}@" +
                       message.MessageIdDomain +
                       ">\r\n"
                       "MIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed;\r\n"
                       "\tboundary=\"----=_NextPart_{random}\"\r\n"
                       "\r\n"
                       "This is a multi-part message in MIME format.\r\n"
                       "\r\n" +
                       boundary +
                       "\r\n"
                       "Content-Type: text/plain;\r\n"
                       "\tcharset=\"" +
                       message.Charset +
                       "\"\r\n"
                       "Content-Transfer-Encoding: " +
                       message.TextEncoding + "\r\n\r\n" + message.Body + "\r\n\r\n";
    for (const auto& attachment : message.Attachments) {
        text += boundary +
                "\r\n"
                "Content-Type: application/octet-stream;\r\n"
                "\tname=\"" +
                attachment.Name +
                "\"\r\n"
                "Content-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment;\r\n"
                "\tfilename=\"" +
                attachment.Name + "\"\r\n\r\n" + attachment.Base64 + "\r\n";
    }
    // The two dashes after the boundary mark the end of the last part.
    return text + "\r\n" + boundary + "--\r\n";
}

namespace {

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

bool IsDigits(std::string_view text) {
    // An empty text would pass; the callers below hand over pieces of fixed length.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Tue, 22 Dec 2026 03:20:46 +0300"
bool IsRfc5322Date(std::string_view date) {
    // The length is tested first, so the fixed positions after it stay inside the text: the day at
    // 5, the month at 8, the year at 12 and the zone's sign at 26, with four digits up to 30.
    return date.size() == 31 &&
           IsOneOf(date.substr(0, 3), {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) &&
           date.substr(3, 2) == ", " && IsDigits(date.substr(5, 2)) && date[7] == ' ' &&
           IsOneOf(date.substr(8, 3), {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
                                       "Sep", "Oct", "Nov", "Dec"}) &&
           date[11] == ' ' && IsDigits(date.substr(12, 4)) && date[16] == ' ' &&
           IsDigits(date.substr(17, 2)) && date[19] == ':' && IsDigits(date.substr(20, 2)) &&
           date[22] == ':' && IsDigits(date.substr(23, 2)) && date[25] == ' ' &&
           (date[26] == '+' || date[26] == '-') && IsDigits(date.substr(27, 4));
}

// Replaces the 32 lowercase hexadecimal digits after each occurrence of start with mask.
void MaskDigits(std::string& text, std::string_view start, std::string_view mask) {
    constexpr std::size_t kDigits = 32;
    // The search goes on behind the start text just found, so it moves forward even when nothing
    // is replaced. The view of the digits is taken anew in each round because replace changes the
    // string under it.
    for (std::size_t at = 0; (at = text.find(start, at)) != std::string::npos;) {
        at += start.size();
        const std::string_view digits = std::string_view(text).substr(at, kDigits);
        if (digits.size() == kDigits && std::all_of(digits.begin(), digits.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            })) {
            text.replace(at, kDigits, mask);
        }
    }
}

}  // namespace

std::string Masked(const std::string& message) {
    std::string text = message;
    MaskDigits(text, "\r\nMessage-ID: <", "{id}");
    // The boundary stands in the header and in each delimiter line, so this replaces several
    // places where the Message-ID has one.
    MaskDigits(text, "----=_NextPart_", "{random}");
    constexpr std::string_view kDateStart = "\r\nDate: ";
    // Takes the first Date line only; the CR LF in the search text ties it to the start of a line.
    const std::size_t start = text.find(kDateStart);
    if (start == std::string::npos) {
        return text;
    }
    const std::size_t dateStart = start + kDateStart.size();
    const std::size_t end = text.find("\r\n", dateStart);
    if (end == std::string::npos ||
        !IsRfc5322Date(std::string_view(text).substr(dateStart, end - dateStart))) {
        return text;
    }
    return text.substr(0, dateStart) + "<date>" + text.substr(end);
}

}  // namespace quillpost::testing

#include "cli/tests/expected_message.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace quillpost::testing {

std::string MessageText(const ExpectedMessage& message) {
    const std::string boundary = "------=_NextPart_000_000C_01C21C67F3F2CCA0";
    std::string text = "X-Priority: " + std::to_string(message.Priority) + "\r\n" +
                       "From: =?windows-1251?B?" + message.FromNameBase64 + "?= <" + message.From +
                       " > \r\n" + "To: " + message.To + "\r\n" + "Subject: =?windows-1251?B?" +
                       message.SubjectBase64 + "?=\r\n" +
                       "Date: <date>\r\n"
                       "MIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed;\r\n"
                       "\tboundary=\"----=_NextPart_000_000C_01C21C67F3F2CCA0\"\r\n"
                       "\r\n"
                       "This is a multi-part message in MIME format.\r\n"
                       "\r\n" +
                       boundary +
                       "\r\n"
                       "Content-Type: text/plain;\r\n"
                       "\tcharset=\"windows-1251\"\r\n"
                       "Content-Transfer-Encoding: 7bit\r\n"
                       "\r\n" +
                       message.Body + "\r\n\r\n";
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
    return text + "\r\n" + boundary + "--\r\n";
}

namespace {

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

bool IsDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Tue, 22 Dec 2026 03:20:46 +0300"
bool IsRfc5322Date(std::string_view date) {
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

}  // namespace

std::string WithoutDate(const std::string& message) {
    constexpr std::string_view kDateStart = "\r\nDate: ";
    const std::size_t start = message.find(kDateStart);
    if (start == std::string::npos) {
        return message;
    }
    const std::size_t dateStart = start + kDateStart.size();
    const std::size_t end = message.find("\r\n", dateStart);
    if (end == std::string::npos ||
        !IsRfc5322Date(std::string_view(message).substr(dateStart, end - dateStart))) {
        return message;
    }
    return message.substr(0, dateStart) + "<date>" + message.substr(end);
}

}  // namespace quillpost::testing

#include "mail_sender/smtp_commands.h"

#include <algorithm>
#include <cstring>

#include "common/numeric_value.h"
#include "message/base64.h"

namespace quillpost {
namespace {

std::string Command(std::string_view prefix, std::string_view argument, std::string_view suffix) {
    std::string command;
    command.reserve(prefix.size() + argument.size() + suffix.size() + kCrLf.size());
    command.append(prefix).append(argument).append(suffix).append(kCrLf);
    return command;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string HeloCommand(std::string_view localHostName) {
    return Command("HELO ", localHostName, "");
}

std::string EhloCommand(std::string_view clientName) {
    return Command("EHLO ", clientName, "");
}

std::string ClientName(std::string_view hostName, std::string_view localAddress) {
    const bool dotted = hostName.find_first_not_of("0123456789.") == std::string_view::npos;
    if (hostName.find('.') != std::string_view::npos && !dotted) {
        return std::string(hostName);
    }
    return "[" + std::string(localAddress) + "]";
}

std::string MailFromCommand(std::string_view sender, EnvelopeText text,
                            std::optional<uint64_t> size, BodyType body) {
    std::string parameters = ">";
    if (size) {
        parameters += " SIZE=" + std::to_string(*size);
    }
    if (body == BodyType::EightBitMime) {
        parameters += " BODY=8BITMIME";
    }
    if (text == EnvelopeText::Utf8) {
        parameters += " SMTPUTF8";
    }
    return Command("MAIL FROM:<", sender, parameters);
}

std::string RcptToCommand(std::string_view recipient) {
    return Command("RCPT TO:<", recipient, ">");
}

std::string AuthPlainResponse(std::string_view login, std::string_view password) {
    Bytes response;
    response.reserve(login.size() + password.size() + 2);
    response.push_back(0);
    response.insert(response.end(), login.begin(), login.end());
    response.push_back(0);
    response.insert(response.end(), password.begin(), password.end());
    const Bytes encoded = EncodeBase64(response);
    std::fill(response.begin(), response.end(), 0);  // the password does not linger here
    return std::string(encoded.begin(), encoded.end());
}

std::string AuthPlainCommand(std::string_view login, std::string_view password) {
    return Command("AUTH PLAIN ", AuthPlainResponse(login, password), "");
}

double ReplyCode(std::string_view reply) {
    return NumericValue(reply.substr(0, 3));
}

bool IsContinuationLine(std::string_view line) {
    return line.size() >= 4 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]) &&
           line[3] == '-';
}

std::vector<Bytes> DotStuffedPieces(Bytes message, std::size_t linesEnd) {
    // Looking at every "." rather than at every line start: most lines hold none.
    const uint8_t* data = message.data();
    const std::size_t end = std::min(linesEnd, message.size());
    std::size_t dottedLines = 0;
    std::size_t lastDottedLine = 0;
    for (std::size_t from = 0; from < end;) {
        const void* dot = std::memchr(data + from, '.', end - from);
        if (dot == nullptr) {
            break;
        }
        const std::size_t i = static_cast<const uint8_t*>(dot) - data;
        if (i == 0 || data[i - 1] == '\n') {
            ++dottedLines;
            lastDottedLine = i;
        }
        from = i + 1;
    }
    std::vector<Bytes> pieces;
    if (dottedLines == 0) {
        pieces.push_back(std::move(message));
        return pieces;
    }

    // The stuffed text up to the last dotted line, with that line's own extra "." at its end.
    Bytes stuffed;
    stuffed.reserve(lastDottedLine + dottedLines);
    bool atLineStart = true;
    for (std::size_t i = 0; i < lastDottedLine; ++i) {
        if (atLineStart && data[i] == '.') {
            stuffed.push_back('.');
        }
        stuffed.push_back(data[i]);
        atLineStart = data[i] == '\n';
    }
    stuffed.push_back('.');
    // It is longer than what it stands for by one byte a dotted line: those first bytes go first,
    // and the rest takes the place of the unstuffed text in the message's own buffer.
    std::copy(stuffed.begin() + static_cast<std::ptrdiff_t>(dottedLines), stuffed.end(),
              message.begin());
    stuffed.resize(dottedLines);
    pieces.push_back(std::move(stuffed));
    pieces.push_back(std::move(message));
    return pieces;
}

}  // namespace quillpost

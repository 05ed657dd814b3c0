#include "mail_sender/smtp_commands.h"

#include <algorithm>

#include "common/numeric_value.h"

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

std::string EhloCommand(std::string_view localHostName) {
    return Command("EHLO ", localHostName, "");
}

std::string MailFromCommand(std::string_view sender) {
    return Command("MAIL FROM: <", sender, ">");
}

std::string RcptToCommand(std::string_view recipient) {
    return Command("RCPT TO:<", recipient, ">");
}

double ReplyCode(std::string_view reply) {
    return NumericValue(reply.substr(0, 3));
}

bool IsContinuationLine(std::string_view line) {
    return line.size() >= 4 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]) &&
           line[3] == '-';
}

std::vector<Bytes> DotStuffedPieces(Bytes message) {
    std::size_t dottedLines = 0;
    std::size_t lastDottedLine = 0;
    for (auto line = message.begin(); line != message.end();) {
        if (*line == '.') {
            ++dottedLines;
            lastDottedLine = line - message.begin();
        }
        line = std::find(line, message.end(), '\n');
        if (line != message.end()) {
            ++line;
        }
    }
    std::vector<Bytes> pieces;
    if (dottedLines == 0) {
        pieces.push_back(std::move(message));
        return pieces;
    }

    Bytes head;
    head.reserve(lastDottedLine + dottedLines);
    bool atLineStart = true;
    for (std::size_t i = 0; i < lastDottedLine; ++i) {
        if (atLineStart && message[i] == '.') {
            head.push_back('.');
        }
        head.push_back(message[i]);
        atLineStart = message[i] == '\n';
    }
    head.push_back('.');  // the last dotted line's own, which starts the tail
    message.erase(message.begin(), message.begin() + lastDottedLine);
    pieces.push_back(std::move(head));
    pieces.push_back(std::move(message));
    return pieces;
}

}  // namespace quillpost

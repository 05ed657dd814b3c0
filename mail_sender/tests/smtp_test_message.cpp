#include "mail_sender/tests/smtp_test_message.h"

#include <algorithm>

#include "mail_sender/smtp_commands.h"
#include "socket_control/winsock.h"

namespace quillpost::testing {

namespace {

void EraseHeaderLine(std::string& text, std::string_view name) {
    const std::size_t at = text.starts_with(name) ? 0 : text.find("\n" + std::string(name));
    if (at != std::string::npos) {
        const std::size_t start = at == 0 ? 0 : at + 1;
        text.erase(start, text.find('\n', start) + 1 - start);
    }
}

}  // namespace

void Address(SMTP& smtp, int32_t port) {
    smtp.MailServer = "127.0.0.1";
    smtp.MailServerPort = port;
    smtp.MailFrom = "sender@mail.test";
    smtp.MailTo = "first@mail.test; second@mail.test";
    smtp.MailSubject = "Тема";
    smtp.MailBody = "Текст";
}

bool Settled(SMTP& smtp, const ScriptedSmtpServer& server) {
    return server.Done() &&
           (smtp.Winsock1().State() == sckClosed || smtp.Winsock1().State() == sckError);
}

std::string WithoutDateLine(std::string_view message) {
    std::string text(message);
    EraseHeaderLine(text, "Date: ");
    EraseHeaderLine(text, "Message-ID: ");
    constexpr std::string_view kBoundaryStart = "----=_NextPart_";
    constexpr std::size_t kRandomDigits = 32;
    for (std::size_t at = 0; (at = text.find(kBoundaryStart, at)) != std::string::npos;) {
        at += kBoundaryStart.size();
        text.replace(at, std::min(kRandomDigits, text.size() - at), kRandomDigits, '#');
    }
    return text;
}

std::string OnTheWire(const Bytes& message) {
    std::string wire;
    for (const Bytes& piece : DotStuffedPieces(message)) {
        wire.append(piece.begin(), piece.end());
    }
    return wire.append(kEndOfData);
}

}  // namespace quillpost::testing

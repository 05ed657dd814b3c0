#include "mail_sender/tests/smtp_test_message.h"

#include "mail_sender/smtp_commands.h"

namespace quillpost::testing {

void Address(SMTP& smtp, int32_t port) {
    smtp.MailServer = "127.0.0.1";
    smtp.MailServerPort = port;
    smtp.MailFrom = "sender@mail.test";
    smtp.MailTo = "first@mail.test; second@mail.test";
    smtp.MailSubject = "Тема";
    smtp.MailBody = "Текст";
}

std::string WithoutDateLine(std::string_view message) {
    std::string text(message);
    const std::size_t date = text.starts_with("Date: ") ? 0 : text.find("\nDate: ");
    if (date != std::string::npos) {
        const std::size_t start = date == 0 ? 0 : date + 1;
        text.erase(start, text.find('\n', start) + 1 - start);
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

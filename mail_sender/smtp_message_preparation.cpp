#include <filesystem>
#include <new>
#include <variant>

#include "mail_sender/off_thread_work.h"
#include "mail_sender/recipient_list.h"
#include "mail_sender/send_failure_text.h"
#include "mail_sender/smtp.h"
#include "message/message_composer.h"
#include "message/message_error.h"

// Every step of Send before connecting: the checks of the addresses and attachment names, the
// envelope, and the message composed.
namespace quillpost {
namespace {

constexpr const char* kUnsafeSenderText =
    "Не удалось отправить письмо: адрес отправителя содержит управляющий символ, «<» или «>».";
constexpr const char* kOneReplyToText =
    "Не удалось отправить письмо: для ответов можно указать только один адрес.";
constexpr const char* kLongSenderText =
    "Не удалось отправить письмо: адрес отправителя длиннее 254 символов.";
constexpr const char* kLongRecipientText =
    "Не удалось отправить письмо: адрес получателя длиннее 254 символов.";
constexpr const char* kUnsafeAttachmentText =
    "Не удалось отправить письмо: имя файла вложения содержит перевод строки или нулевой символ.";

// CR or LF would end an SMTP command or a header line early and let the rest pass as a command
// of its own; NUL cuts texts short further on.
bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// An address goes between "<" and ">" of MAIL FROM or RCPT TO: an angle bracket would end it
// early and let the rest pass as ESMTP parameters (RFC 5321, section 4.1.2), and a control
// character breaks the command.
bool HasUnsafeAddressCharacter(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>') {
            return true;
        }
    }
    return false;
}

// A path is at most 256 bytes with its angle brackets (RFC 5321, section 4.5.3.1.3), which keeps
// MAIL FROM and RCPT TO within a command line; a longer address made lines over 998 bytes.
bool IsTooLongForAPath(std::string_view wireAddress) {
    return wireAddress.size() > 256 - 2;
}

// Composing less than this takes a few milliseconds: it stays on the calling thread.
constexpr std::uintmax_t kOwnThreadFrom = 8 << 20;

// The attachments' total size as the files are now; one that cannot be read counts nothing here
// and is reported by the composer.
std::uintmax_t AttachmentBytes(const std::vector<std::string>& paths) {
    std::uintmax_t bytes = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        bytes += error ? 0 : size;
    }
    return bytes;
}

// The one address of a non-blank MailReplyTo as the header carries it (its domain as A-labels) in
// wire; the error text otherwise.
std::optional<std::string> ReplyAddress(const std::string& text, std::optional<std::string>& wire) {
    if (text.find_first_not_of(' ') == std::string::npos) {
        return std::nullopt;
    }
    const AddressList list = ParseAddressList(text);
    if (list.Error) {
        return list.Error->Text;
    }
    if (list.Entries.size() != 1) {
        return kOneReplyToText;
    }
    try {
        wire = ToWireAddresses(list.Entries[0].Address, {}).Sender.Wire;
    } catch (const AddressError& error) {
        return error.what();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SMTP::PrepareMessage() {
    return Prepare(ComposeOn::ThisThread);
}

std::optional<std::string> SMTP::Prepare(ComposeOn where) {
    if (Probe) {
        Message_ = {};  // a probe sends none
        return std::nullopt;
    }
    if (HasUnsafeAddressCharacter(MailFrom)) {
        return kUnsafeSenderText;
    }
    std::variant<RecipientList, std::string> listed =
        ListRecipients(MailFrom, {.To = MailTo, .Cc = MailCc, .Bcc = MailBcc});
    if (auto* error = std::get_if<std::string>(&listed)) {
        return std::move(*error);
    }
    RecipientList& recipients = std::get<RecipientList>(listed);
    std::optional<std::string> replyTo;
    if (auto error = ReplyAddress(MailReplyTo, replyTo)) {
        return error;
    }
    for (const std::string& path : Attachments) {
        if (HasLineBreakOrNul(path)) {
            return kUnsafeAttachmentText;
        }
    }
    WireAddresses& addresses = recipients.Envelope;
    // Measured as they go out: A-labels and UTF-8 take more than the characters typed.
    if (IsTooLongForAPath(addresses.Sender.Wire)) {
        return kLongSenderText;
    }
    for (const WireAddress& recipient : addresses.Recipients) {
        if (IsTooLongForAPath(recipient.Wire)) {
            return kLongRecipientText;
        }
    }
    if (ReadyMessage) {
        UseReadyMessage(std::move(addresses), std::move(recipients.Dropped));
        return std::nullopt;
    }
    // Freeing the old message first keeps only one in memory; a dialogue under way keeps its
    // message until the new one is ready, so a failure here does not leave it nothing to send.
    if (Phase_ == Phase::Idle) {
        Message_.Text = Bytes();
    }
    const uint64_t preparation = ++Preparations_;
    // Whether a preparation started after this one has stored its message.
    const auto superseded = [this, preparation] { return Message_.Preparation > preparation; };
    TextPartPlace textPart;
    // The work has copies of everything it reads: a handler may change the properties meanwhile.
    auto compose =
        [&textPart, name = MailFromName, from = addresses.Sender.Wire,
         addressees =
             MessageAddressees{recipients.To, recipients.Cc, replyTo,
                               ReadReceipt ? std::optional(addresses.Sender.Wire) : std::nullopt},
         subject = MailSubject, body = MailBody, priority = MailPriority,
         attachments = Attachments] {
            return ComposeMessage(name, from, addressees, subject, body, priority, attachments,
                                  &textPart);
        };
    Bytes message;
    try {
        message = where == ComposeOn::OwnThread && AttachmentBytes(Attachments) >= kOwnThreadFrom
                      ? RunOffThread(compose)
                      : compose();
    } catch (const MessageError& error) {
        return superseded() ? std::nullopt : std::optional<std::string>(error.what());
    } catch (const std::bad_alloc&) {
        // On this thread or the composer's: the send ends, the host keeps its properties.
        return superseded() ? std::nullopt : std::optional<std::string>(kOutOfMemoryText);
    }
    // A Send made while this one composed has the newer message; it stands.
    if (superseded()) {
        return std::nullopt;
    }
    Message_ = {.Text = std::move(message),
                .TextPart = textPart,
                .Envelope = std::move(addresses),
                .Dropped = std::move(recipients.Dropped),
                .Preparation = preparation};
    // A dialogue under way names the rebuilt recipients from the first.
    NextRecipient_ = 0;
    return std::nullopt;
}

}  // namespace quillpost

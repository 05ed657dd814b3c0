// The address list parser against the rules its entries keep, and the address checks that Send
// makes before it connects. The input's first line is the sender address, the rest the recipient
// list (line breaks included). A message that passes the checks must give commands that are one
// line each and a message whose every line ends with CR LF.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "mail_sender/recipient_list.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_commands.h"
#include "message/address_list.h"
#include "message/wire_addresses.h"

using namespace quillpost;
using fuzz::Require;

namespace {

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Control characters would break the command or the header, "<" and ">" would end the path
// early and let the rest pass as ESMTP parameters.
bool HasUnsafeCharacter(std::string_view address) {
    return std::any_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '<' || c == '>';
    });
}

// A path is at most 256 bytes with its angle brackets (RFC 5321 section 4.5.3.1.3). An address
// beyond ASCII after IDNA needs SMTPUTF8, so the wire carries it in UTF-8.
bool TooLongForAPath(const std::string& wireAddress) {
    return wireAddress.size() > 256 - 2;
}

// Exactly one line: CR LF at the end and nowhere else.
bool IsOneLine(std::string_view command) {
    return command.ends_with(kCrLf) && !HasLineBreakOrNul(command.substr(0, command.size() - 2));
}

bool EveryLineEndsWithCrLf(const Bytes& message) {
    for (std::size_t i = 0; i < message.size(); ++i) {
        const bool lf = message[i] == '\n';
        const bool crBeforeLf = i > 0 && message[i - 1] == '\r';
        const bool cr = message[i] == '\r';
        const bool lfAfterCr = i + 1 < message.size() && message[i + 1] == '\n';
        if ((lf && !crBeforeLf) || (cr && !lfAfterCr)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string sender = input.substr(0, lineEnd);
    const std::string mailTo = lineEnd == std::string::npos ? "" : input.substr(lineEnd + 1);

    const AddressList list = ParseAddressList(mailTo);
    Require(list.Error.has_value() == list.Entries.empty(), "entries or an error, never both");
    for (const Mailbox& entry : list.Entries) {
        const std::size_t at = entry.Address.rfind('@');
        Require(at != std::string::npos && at > 0 && at + 1 < entry.Address.size(),
                "an address has an at sign with text on both sides");
        Require(entry.Address.find(' ') == std::string::npos, "an address holds no space");
        Require(!HasControlCharacter(entry.Address) && !HasControlCharacter(entry.Name),
                "no control character passes");
    }

    static SMTP& smtp = *new SMTP;  // never destroyed: the socket service may go first at exit
    smtp.Reset();
    smtp.MailFrom = sender;
    smtp.MailTo = mailTo;
    smtp.MailSubject = "subject";
    smtp.MailBody = "body";
    const std::optional<std::string> refused = smtp.PrepareMessage();
    if (HasUnsafeCharacter(sender) || list.Error) {
        Require(refused.has_value(), "an unsafe sender or a malformed list is refused at once");
        return 0;
    }
    const std::variant<RecipientList, std::string> listed =
        ListRecipients(sender, {.To = mailTo, .Cc = {}, .Bcc = {}});
    if (std::holds_alternative<std::string>(listed)) {
        Require(refused == std::get<std::string>(listed), "the list's refusal is the send's");
        return 0;
    }
    const WireAddresses& wire = std::get<RecipientList>(listed).Envelope;
    Require(!wire.Recipients.empty(), "a list that is kept names someone");
    const std::deque<std::string> recipients = wire.WireRecipients();
    for (const std::string& recipient : recipients) {
        Require(LooksLikeAddress(recipient) && !HasUnsafeCharacter(recipient),
                "the envelope holds safe addresses that look like *@*.*");
    }
    // Lengths count the addresses as they go out, with their domains as A-labels.
    if (TooLongForAPath(wire.Sender.Wire) ||
        std::any_of(recipients.begin(), recipients.end(), TooLongForAPath)) {
        Require(refused.has_value(), "an overlong address is refused at once");
        return 0;
    }
    Require(!refused, "a safe message is ready");
    Require(IsOneLine(MailFromCommand(sender)), "MAIL FROM is one line");
    for (const std::string& recipient : recipients) {
        Require(IsOneLine(RcptToCommand(recipient)), "RCPT TO is one line");
    }
    Require(EveryLineEndsWithCrLf(smtp.MessageText()), "every line of the message ends in CR LF");
    return 0;
}

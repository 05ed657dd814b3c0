#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/typed_value.h"
#include "message/address_list.h"
#include "message/text_part.h"

namespace quillpost {

// The Internet message that follows DATA (RFC 5322, MIME of RFC 2045 to 2047 and 2231) as bytes
// with CR LF ending every line: headers (X-Priority, From and Subject as encoded words, To and
// Cc joined by ", ", Date in the machine's time zone, a new Message-ID, MIME), then a
// multipart/mixed body under a new random boundary with the plain-text body and one Base64 part per
// attachment, in order. Every line break of the body becomes CR LF.
//
// All the message's text is in one character set: windows-1251, or UTF-8 when the sender name,
// the subject, the body or a file name holds a character windows-1251 lacks, or when an address
// is not ASCII (RFC 6532; addresses come with their domains as A-labels already). Long names and
// subjects fold over several encoded words; no header line exceeds 998 bytes. The text part is
// "7bit" when ASCII, "8bit" otherwise, and quoted-printable when a line exceeds 998 bytes. The
// recipient display name is not shown.
//
// Every attachment is opened before anything is built, and the message is built in one buffer
// of its final size, the attachments encoded straight from their files (large ones on several
// threads). Throws AttachmentError when an attachment cannot be read, and MessageError when an
// address is too long for a header line or the message would be larger than ComposedSizeLimit
// (composed_size.h), which is known from the files' sizes before any of them is read; no message
// is produced then. When textPart is given it
// receives where the text part stands: only the lines before its end can begin with "."; the
// attachment parts after it never have such a line.
// Whom the headers name; addresses with their domains as A-labels. A name goes out as encoded
// words ("=?charset?B?...?= <address>"), an address without a name alone. Cc follows To;
// Reply-To and Disposition-Notification-To (RFC 8098) come only when given. Blind copies are
// never here: they are the envelope's alone.
struct MessageAddressees {
    std::vector<Mailbox> To;
    std::vector<Mailbox> Cc;
    std::optional<std::string> ReplyTo;
    std::optional<std::string> ReceiptTo;
};

Bytes ComposeMessage(const std::string& senderName, const std::string& senderAddress,
                     const MessageAddressees& addressees, const std::string& subject,
                     const std::string& body, int32_t priority,
                     const std::vector<std::string>& attachments,
                     TextPartPlace* textPart = nullptr);

// The message addressed to the recipients without names.
Bytes ComposeMessage(const std::string& senderName, const std::string& senderAddress,
                     const std::string& recipientDisplayName,
                     const std::deque<std::string>& recipients, const std::string& subject,
                     const std::string& body, int32_t priority,
                     const std::vector<std::string>& attachments,
                     TextPartPlace* textPart = nullptr);

// The Base64 of the text's bytes in the system's 8-bit code page, in one line.
std::string EncodeTextBase64(const std::string& text);

}  // namespace quillpost

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/typed_value.h"

namespace quillpost {

// The Internet message that follows DATA, as windows-1251 bytes with CR LF ending every line:
// headers (X-Priority, From and Subject as encoded words labelled windows-1251, To, Date in the
// machine's time zone, MIME), then a multipart/mixed body with the plain-text body and one
// Base64 part per attachment, in order. The texts go in unchecked; every line break of the body
// becomes CR LF. cleanedRecipients is shown as the To line unchanged; the recipient display name
// is not shown. Every attachment is opened before anything is built, and the message is built in
// one buffer of its final size, the attachments encoded straight from their files (large ones on
// several threads). Throws AttachmentError when an attachment cannot be read; no message is
// produced then. When textPartEnd is given it receives where the text part ends: only the lines
// before it can begin with "."; the attachment parts after it never have such a line.
Bytes ComposeMessage(const std::string& senderName, const std::string& senderAddress,
                     const std::string& recipientDisplayName, const std::string& cleanedRecipients,
                     const std::string& subject, const std::string& body, int32_t priority,
                     const std::vector<std::string>& attachments,
                     std::size_t* textPartEnd = nullptr);

// The Base64 of the text's bytes in the system's 8-bit code page, in one line.
std::string EncodeTextBase64(const std::string& text);

}  // namespace quillpost

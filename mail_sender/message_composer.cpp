#include "mail_sender/message_composer.h"

#include <ctime>
#include <string_view>

#include "common/ansi_text.h"
#include "mail_sender/attachment_file.h"
#include "mail_sender/base64.h"
#include "mail_sender/huge_page_advice.h"
#include "mail_sender/line_breaks.h"
#include "mail_sender/message_date.h"
#include "mail_sender/parallel_attachment_encoder.h"

namespace quillpost {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The same boundary for every message; a part starts with "--" and it (RFC 2046 section 5.1.1).
const std::string kBoundary = "----=_NextPart_000_000C_01C21C67F3F2CCA0";
const std::string kPartBoundary = "--" + kBoundary;

// RFC 2047 encoded word; it is never split, however long the text.
std::string EncodedWord(const std::string& text) {
    return "=?windows-1251?B?" + EncodeTextBase64(text) + "?=";
}

// Everything up to the body: the headers, the preamble and the text part's own headers.
std::string MessageHead(const std::string& senderName, const std::string& senderAddress,
                        const std::string& cleanedRecipients, const std::string& subject,
                        int32_t priority) {
    std::string head;
    head += "X-Priority: " + std::to_string(priority) + "\r\n";
    head += "From: " + EncodedWord(senderName) + " <" + senderAddress + " > \r\n";
    head += "To: " + cleanedRecipients + "\r\n";
    head += "Subject: " + EncodedWord(subject) + "\r\n";
    head += "Date: " + FormatMessageDate(std::time(nullptr)) + "\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "Content-Type: multipart/mixed;\r\n";
    head += "\tboundary=\"" + kBoundary + "\"\r\n";
    head += "\r\n";
    head += "This is a multi-part message in MIME format.\r\n";
    head += "\r\n";
    head += kPartBoundary + "\r\n";
    head += "Content-Type: text/plain;\r\n";
    head += "\tcharset=\"windows-1251\"\r\n";
    head += "Content-Transfer-Encoding: 7bit\r\n";
    head += "\r\n";
    return head;
}

std::string AttachmentHead(const std::string& fileName) {
    std::string head;
    head += kPartBoundary + "\r\n";
    head += "Content-Type: application/octet-stream;\r\n";
    head += "\tname=\"" + fileName + "\"\r\n";
    head += "Content-Transfer-Encoding: base64\r\n";
    head += "Content-Disposition: attachment;\r\n";
    head += "\tfilename=\"" + fileName + "\"\r\n";
    head += "\r\n";
    return head;
}

// CR LF after the body, then the empty line that ends the text part.
const std::string kBodyEnd = "\r\n\r\n";
// The empty line after the last part, then the closing boundary line.
const std::string kMessageEnd = "\r\n" + kPartBoundary + "--\r\n";

}  // namespace

Bytes ComposeMessage(const std::string& senderName, const std::string& senderAddress,
                     const std::string& /*recipientDisplayName*/,
                     const std::string& cleanedRecipients, const std::string& subject,
                     const std::string& body, int32_t priority,
                     const std::vector<std::string>& attachments, std::size_t* textPartEnd) {
    std::vector<AttachmentFile> files;
    files.reserve(attachments.size());
    for (const std::string& path : attachments) {
        files.emplace_back(path);
    }
    const std::string head =
        MessageHead(senderName, senderAddress, cleanedRecipients, subject, priority);
    std::vector<std::string> attachmentHeads;
    attachmentHeads.reserve(files.size());
    std::size_t size =
        AnsiLength(head) + CrLfAnsiLength(body) + kBodyEnd.size() + kMessageEnd.size();
    for (const AttachmentFile& file : files) {
        attachmentHeads.push_back(AttachmentHead(file.Name()));
        size +=
            AnsiLength(attachmentHeads.back()) + WrappedBase64Length(file.Size()) + kCrLf.size();
    }

    Bytes message;
    message.reserve(size);
    // With a large attachment, faulting in 4 KiB pages costs more than the encoding.
    AdviseHugePages(message.data(), message.capacity());
    AppendAnsi(message, head);
    AppendWithCrLf(message, body);
    AppendAnsi(message, kBodyEnd);
    if (textPartEnd != nullptr) {
        *textPartEnd = message.size();
    }
    ParallelAttachmentEncoder attachmentLines;
    for (std::size_t i = 0; i < files.size(); ++i) {
        AppendAnsi(message, attachmentHeads[i]);
        attachmentLines.Reserve(message, files[i]);
        AppendAnsi(message, kCrLf);
    }
    AppendAnsi(message, kMessageEnd);
    attachmentLines.EncodeInto(message);
    return message;
}

std::string EncodeTextBase64(const std::string& text) {
    const Bytes codes = EncodeBase64(StringToBytes(text));
    return std::string(codes.begin(), codes.end());
}

}  // namespace quillpost

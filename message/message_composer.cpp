#include "message/message_composer.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>

#include "common/utf8.h"
#include "message/attachment_file.h"
#include "message/attachment_name.h"
#include "message/base64.h"
#include "message/composed_size.h"
#include "message/encoded_words.h"
#include "message/huge_page_advice.h"
#include "message/line_breaks.h"
#include "message/message_charset.h"
#include "message/message_date.h"
#include "message/message_error.h"
#include "message/message_identifiers.h"
#include "message/parallel_attachment_encoder.h"
#include "message/text_part.h"

namespace quillpost {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// RFC 5322 section 2.1.1.
constexpr std::size_t kLongestLine = 998;
// The longest address that fits every line it stands on: "From: <" + address + " > " is then
// 998 bytes.
constexpr std::size_t kLongestAddress = kLongestLine - 10;

constexpr const char* kLongAddressText =
    "Не удалось отправить письмо: адрес длиннее 988 символов не помещается в строку заголовка.";

void Append(Bytes& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

MessageCharset ChooseCharset(const std::vector<std::string_view>& texts) {
    return std::all_of(texts.begin(), texts.end(), FitsWindows1251) ? MessageCharset::Windows1251
                                                                    : MessageCharset::Utf8;
}

std::size_t LastLineLength(std::string_view text) {
    const std::size_t lastBreak = text.rfind(kCrLf);
    return lastBreak == std::string_view::npos ? text.size() : text.size() - lastBreak - 2;
}

// Writes the texts of the headers in the message's one charset.
class HeaderTexts {
  public:
    explicit HeaderTexts(MessageCharset charset) : charset_(charset) {}

    MessageCharset Charset() const { return charset_; }

    std::string Words(std::string_view text) const {
        return FoldedWords(EncodedWords(InCharset(text, charset_), charset_));
    }

    std::string Address(std::string_view address) const {
        std::string bytes = InCharset(address, charset_);
        if (bytes.size() > kLongestAddress) {
            throw MessageError(kLongAddressText);
        }
        return bytes;
    }

  private:
    MessageCharset charset_;
};

std::string FromLine(const HeaderTexts& texts, std::string_view name, std::string_view address) {
    std::string line = "From: " + texts.Words(name);
    const std::string mailbox = std::string("<").append(texts.Address(address)).append(" > ");
    if (name.empty()) {
        return line + mailbox;
    }
    // A long name's last line may leave no room for the address; the two may stand on lines
    // of their own (RFC 5322 section 3.4: white space before "<").
    const bool fits = LastLineLength(line) + 1 + mailbox.size() <= kLongestLine;
    return line + (fits ? " " : "\r\n ") + mailbox;
}

std::size_t FirstLineLength(std::string_view text) {
    return std::min(text.find(kCrLf), text.size());
}

// The mailboxes joined by ", ", a line folded before one that would make it too long.
std::string AddressLine(const HeaderTexts& texts, std::string_view field,
                        const std::vector<Mailbox>& mailboxes) {
    std::string line(field);
    for (std::size_t i = 0; i < mailboxes.size(); ++i) {
        const std::string address = texts.Address(mailboxes[i].Address);
        const std::string mailbox = mailboxes[i].Name.empty()
                                        ? address
                                        : texts.Words(mailboxes[i].Name) + " <" + address + ">";
        if (i > 0) {
            const bool fits =
                LastLineLength(line) + 2 + FirstLineLength(mailbox) + 1 <= kLongestLine;
            line += fits ? ", " : ",\r\n ";
        }
        line += mailbox;
    }
    return line;
}

// Everything up to the body: the headers, the preamble and the text part's own headers.
std::string MessageHead(const HeaderTexts& texts, const std::string& senderName,
                        const std::string& senderAddress, const MessageAddressees& addressees,
                        const std::string& subject, int32_t priority, const std::string& boundary,
                        std::string_view transferEncoding) {
    const std::string charset(CharsetLabel(texts.Charset()));
    std::string head;
    head += "X-Priority: " + std::to_string(priority) + "\r\n";
    head += FromLine(texts, senderName, senderAddress) + "\r\n";
    head += AddressLine(texts, "To: ", addressees.To) + "\r\n";
    if (!addressees.Cc.empty()) {
        head += AddressLine(texts, "Cc: ", addressees.Cc) + "\r\n";
    }
    if (addressees.ReplyTo) {
        head += "Reply-To: " + texts.Address(*addressees.ReplyTo) + "\r\n";
    }
    if (addressees.ReceiptTo) {
        head += "Disposition-Notification-To: " + texts.Address(*addressees.ReceiptTo) + "\r\n";
    }
    head += "Subject: " + texts.Words(subject) + "\r\n";
    head += "Date: " + FormatMessageDate(std::time(nullptr)) + "\r\n";
    head += "Message-ID: " + NewMessageId(senderAddress) + "\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "Content-Type: multipart/mixed;\r\n";
    head += "\tboundary=\"" + boundary + "\"\r\n";
    head += "\r\n";
    head += "This is a multi-part message in MIME format.\r\n";
    head += "\r\n";
    head += "--" + boundary + "\r\n";
    head += "Content-Type: text/plain;\r\n";
    head += "\tcharset=\"" + charset + "\"\r\n";
    head += "Content-Transfer-Encoding: " + std::string(transferEncoding) + "\r\n";
    head += "\r\n";
    return head;
}

std::string AttachmentHead(const HeaderTexts& texts, const std::string& boundary,
                           const std::string& fileName) {
    const AttachmentNameParameters name =
        NameParameters(InCharset(fileName, texts.Charset()), texts.Charset());
    std::string head;
    head += "--" + boundary + "\r\n";
    head += "Content-Type: application/octet-stream;\r\n";
    head += "\t" + name.Name + "\r\n";
    head += "Content-Transfer-Encoding: base64\r\n";
    head += "Content-Disposition: attachment;\r\n";
    head += "\t" + name.FileName + "\r\n";
    head += "\r\n";
    return head;
}

// CR LF after the body, then the empty line that ends the text part.
const std::string kBodyEnd = "\r\n\r\n";

}  // namespace

Bytes ComposeMessage(const std::string& senderName, const std::string& senderAddress,
                     const std::string& /*recipientDisplayName*/,
                     const std::deque<std::string>& recipients, const std::string& subject,
                     const std::string& body, int32_t priority,
                     const std::vector<std::string>& attachments, TextPartPlace* textPart) {
    MessageAddressees addressees;
    for (const std::string& recipient : recipients) {
        addressees.To.push_back({"", recipient});
    }
    return ComposeMessage(senderName, senderAddress, addressees, subject, body, priority,
                          attachments, textPart);
}

Bytes ComposeMessage(const std::string& senderName, const std::string& senderAddress,
                     const MessageAddressees& addressees, const std::string& subject,
                     const std::string& body, int32_t priority,
                     const std::vector<std::string>& attachments, TextPartPlace* textPart) {
    std::vector<AttachmentFile> files;
    files.reserve(attachments.size());
    for (const std::string& path : attachments) {
        files.emplace_back(path);
    }
    std::vector<std::string> fileNames;
    for (const AttachmentFile& file : files) {
        fileNames.push_back(file.Name());
    }
    std::vector<std::string_view> texts{senderName, subject, body};
    texts.insert(texts.end(), fileNames.begin(), fileNames.end());
    // An address beyond ASCII is written in UTF-8 (RFC 6532), and with it all the message's text.
    bool utf8Address = !IsAscii(senderAddress);
    for (const std::vector<Mailbox>* field : {&addressees.To, &addressees.Cc}) {
        for (const Mailbox& mailbox : *field) {
            texts.push_back(mailbox.Name);
            utf8Address = utf8Address || !IsAscii(mailbox.Address);
        }
    }
    for (const std::optional<std::string>& address : {addressees.ReplyTo, addressees.ReceiptTo}) {
        utf8Address = utf8Address || (address && !IsAscii(*address));
    }
    const HeaderTexts headerTexts(utf8Address ? MessageCharset::Utf8 : ChooseCharset(texts));

    const TextPartBody text = EncodeTextPart(WithCrLf(InCharset(body, headerTexts.Charset())));
    const std::string boundary = NewBoundary();
    const std::string head = MessageHead(headerTexts, senderName, senderAddress, addressees,
                                         subject, priority, boundary, text.TransferEncoding);
    // The empty line after the last part, then the closing boundary line.
    const std::string messageEnd = "\r\n--" + boundary + "--\r\n";
    std::vector<std::string> attachmentHeads;
    attachmentHeads.reserve(files.size());
    std::size_t size = head.size() + text.Text.size() + kBodyEnd.size() + messageEnd.size();
    for (std::size_t i = 0; i < files.size(); ++i) {
        attachmentHeads.push_back(AttachmentHead(headerTexts, boundary, fileNames[i]));
        size += attachmentHeads.back().size() + WrappedBase64Length(files[i].Size()) + kCrLf.size();
    }

    if (const std::optional<std::string> refusal = OversizeText(size, ComposedSizeLimit())) {
        throw MessageError(*refusal);
    }
    Bytes message;
    message.reserve(size);
    // With a large attachment, faulting in 4 KiB pages costs more than the encoding.
    AdviseHugePages(message.data(), message.capacity());
    Append(message, head);
    Append(message, text.Text);
    Append(message, kBodyEnd);
    if (textPart != nullptr) {
        // The head ends with the label, a line end and the empty line before the body.
        const std::size_t bodyAt = head.size();
        *textPart = {bodyAt - text.TransferEncoding.size() - 4, bodyAt, bodyAt + text.Text.size(),
                     message.size(), text.TransferEncoding == "8bit"};
    }
    ParallelAttachmentEncoder attachmentLines;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Append(message, attachmentHeads[i]);
        attachmentLines.Reserve(message, files[i]);
        Append(message, kCrLf);
    }
    Append(message, messageEnd);
    attachmentLines.EncodeInto(message);
    return message;
}

std::string EncodeTextBase64(const std::string& text) {
    const Bytes codes = EncodeBase64(StringToBytes(text));
    return std::string(codes.begin(), codes.end());
}

}  // namespace quillpost

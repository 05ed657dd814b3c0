// The header encoders: encoded words, attachment name parameters and quoted-printable, each on
// its own in both character sets and through the composing that Send does. The input's field
// lines (input_fields.h) give "name: ", "subject: " and any number of "file: " (a file of that
// name is made for each); the rest is the body. Whatever the texts, no line may exceed its limit
// and the message must read back to them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ansi_text.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/input_fields.h"
#include "mail_sender/smtp.h"
#include "message/attachment_name.h"
#include "message/base64_helpers.h"
#include "message/encoded_words.h"
#include "message/line_breaks.h"
#include "message/message_charset.h"
#include "message/quoted_printable.h"
#include "test_support/temporary_folder.h"

using namespace quillpost;
using fuzz::Require;

namespace {

constexpr std::size_t kMaxEncodedWord = 75;  // RFC 2047 section 2
constexpr std::size_t kMaxLine = 998;        // RFC 5322 section 2.1.1, without CR LF
constexpr std::size_t kMaxEncodedLine = 76;  // RFC 2045 section 6.7

// Whether the text is well-formed UTF-8, which every character set carries unchanged.
bool IsWellFormed(const std::string& text) {
    return InCharset(text, MessageCharset::Utf8) == text;
}

std::string_view AsText(const Bytes& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The longest line of the text, line ends not counted.
std::size_t LongestLine(std::string_view text) {
    std::size_t longest = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        longest = std::max(longest, end - start);
        start = end + 2;
    }
    return longest;
}

std::string FromCharset(std::string_view charset, std::string_view bytes) {
    std::string lower(charset);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    if (lower == "utf-8") {
        return std::string(bytes);
    }
    Require(lower == "windows-1251", "text is labelled windows-1251 or utf-8");
    return FromAnsi(bytes);
}

std::string DecodeQuotedPrintable(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            bytes += text[i];
        } else if (text.substr(i + 1, 2) == "\r\n") {
            i += 2;  // a soft line break
        } else {
            bytes += static_cast<char>(
                std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        }
    }
    return bytes;
}

// The text of a header value made of RFC 2047 encoded words, white space between them ignored
// (section 6.2).
std::string DecodeWords(std::string_view value) {
    std::string text;
    for (std::size_t at = 0; (at = value.find("=?", at)) != std::string_view::npos;) {
        const std::size_t q1 = value.find('?', at + 2);
        const std::size_t q2 = value.find('?', q1 + 1);
        const std::size_t end = value.find("?=", q2 + 1);
        Require(end != std::string_view::npos && value[q1 + 1] == 'B' && q2 == q1 + 2,
                "an encoded word in Base64");
        const std::string_view codes = value.substr(q2 + 1, end - q2 - 1);
        const Bytes bytes =
            DecodeBase64(std::span(reinterpret_cast<const uint8_t*>(codes.data()), codes.size()));
        text += FromCharset(value.substr(at + 2, q1 - at - 2), AsText(bytes));
        at = end + 2;
    }
    return text;
}

// The headers of a part or of the message, unfolded (RFC 5322 section 2.2.3), by name.
std::vector<std::pair<std::string, std::string>> Headers(std::string_view block) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (std::size_t start = 0; start < block.size();) {
        std::size_t end = block.find("\r\n", start);
        end = end == std::string_view::npos ? block.size() : end;
        const std::string_view line = block.substr(start, end - start);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !headers.empty()) {
            headers.back().second += line;
        } else {
            const std::size_t colon = line.find(':');
            Require(colon != std::string_view::npos, "a header line has a name");
            std::string_view value = line.substr(colon + 1);
            if (value.starts_with(' ')) {
                value.remove_prefix(1);
            }
            headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        start = end + 2;
    }
    return headers;
}

std::string HeaderValue(std::string_view block, std::string_view name) {
    for (const auto& [key, value] : Headers(block)) {
        if (key == name) {
            return value;
        }
    }
    Require(false, "the header is there");
    return {};
}

// The attachment's file name as a reader takes it: filename* (RFC 2231) before filename.
std::string AttachmentName(std::string_view disposition) {
    // The parameter after "attachment;" and the folding white space.
    disposition.remove_prefix(std::min(disposition.find(';') + 1, disposition.size()));
    disposition.remove_prefix(std::min(disposition.find_first_not_of(" \t"), disposition.size()));
    if (disposition.starts_with("filename*=")) {
        std::string_view value = disposition.substr(10);
        const std::size_t quotes = value.find("''");
        Require(quotes != std::string_view::npos, "filename* names its charset");
        std::string bytes;
        for (std::size_t i = quotes + 2; i < value.size(); ++i) {
            if (value[i] == '%' && i + 2 < value.size()) {
                bytes += static_cast<char>(
                    std::strtol(std::string(value.substr(i + 1, 2)).c_str(), nullptr, 16));
                i += 2;
            } else {
                bytes += value[i];
            }
        }
        return FromCharset(value.substr(0, quotes), bytes);
    }
    Require(disposition.starts_with("filename=\""), "the attachment has a file name");
    std::string bytes;
    for (std::size_t i = 10; i < disposition.size() && disposition[i] != '"'; ++i) {
        if (disposition[i] == '\\' && i + 1 < disposition.size()) {
            ++i;
        }
        bytes += disposition[i];
    }
    return FromAnsi(bytes);
}

// Each encoded word on its own: at most 75 characters, of whole characters, labelled with the
// charset; together they are the text.
void CheckEncodedWords(const std::string& text, MessageCharset charset) {
    const std::string bytes = InCharset(text, charset);
    const std::vector<std::string> words = EncodedWords(bytes, charset);
    Require(bytes.empty() == words.empty(), "an empty text gives no encoded word");
    const std::string prefix = "=?" + std::string(CharsetLabel(charset)) + "?B?";
    std::string decoded;
    for (const std::string& word : words) {
        Require(word.size() <= kMaxEncodedWord, "an encoded word is at most 75 characters");
        Require(word.starts_with(prefix) && word.ends_with("?="), "an encoded word's form");
        const std::string_view codes =
            std::string_view(word).substr(prefix.size(), word.size() - prefix.size() - 2);
        const Bytes part =
            DecodeBase64(std::span(reinterpret_cast<const uint8_t*>(codes.data()), codes.size()));
        Require(!part.empty() && StartsCharacter(part[0], charset),
                "an encoded word starts with a whole character");
        decoded += AsText(part);
    }
    Require(decoded == bytes, "the encoded words are the text");
    const std::string folded = FoldedWords(words);
    Require(LongestLine(folded) <= 1 + kMaxEncodedWord, "folded words stand one a line");
}

// The code page and UTF-8 replace the same bytes of the text: those of malformed sequences.
void CheckCharsetsAgree(const std::string& text) {
    Require(ToAnsi(InCharset(text, MessageCharset::Utf8)) == ToAnsi(text),
            "the code page and UTF-8 read the text alike");
}

// The attachment name parameters read back to the name.
void CheckNameParameters(const std::string& name, MessageCharset charset) {
    const std::string bytes = InCharset(name, charset);
    const AttachmentNameParameters parameters = NameParameters(bytes, charset);
    Require(
        LongestLine(parameters.Name) <= kMaxLine && LongestLine(parameters.FileName) <= kMaxLine,
        "name parameters fit header lines");
    Require(InCharset(AttachmentName("attachment;\t" + parameters.FileName), charset) == bytes,
            "filename reads back to the name");
}

// Quoted-printable lines are at most 76 characters and decode to the bytes.
void CheckQuotedPrintable(std::string_view body) {
    const std::string bytes = WithCrLf(body);
    const std::string encoded = EncodeQuotedPrintable(bytes);
    Require(LongestLine(encoded) <= kMaxEncodedLine, "quoted-printable lines of 76 at most");
    Require(DecodeQuotedPrintable(encoded) == bytes, "quoted-printable decodes to the bytes");
}

// The body parts of a multipart message, each from its headers to the line end before the next
// boundary line (RFC 2046 section 5.1.1).
std::vector<std::string_view> Parts(std::string_view message, std::string_view contentType) {
    const std::size_t at = contentType.find("boundary=\"");
    Require(at != std::string_view::npos, "a multipart message names its boundary");
    const std::string_view boundary =
        contentType.substr(at + 10, contentType.find('"', at + 10) - at - 10);
    const std::string delimiter = "\r\n--" + std::string(boundary);
    std::vector<std::string_view> parts;
    std::size_t start = message.find(delimiter);
    Require(start != std::string_view::npos, "the message has parts");
    while (message.substr(start + delimiter.size(), 2) == "\r\n") {
        start += delimiter.size() + 2;
        const std::size_t end = message.find(delimiter, start);
        Require(end != std::string_view::npos, "every part ends at a boundary line");
        parts.push_back(message.substr(start, end - start));
        start = end;
    }
    Require(message.substr(start + delimiter.size()) == "--\r\n", "the closing boundary ends it");
    return parts;
}

// A file name the file system takes, with the fuzzer's bytes where it can.
std::string UsableFileName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    name.resize(std::min<std::size_t>(name.size(), 200));
    return name.empty() || name == "." || name == ".." ? "_" + name : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static testing::TemporaryFolder folder;
    static SMTP& smtp = *new SMTP;  // never destroyed: the socket service may go first at exit
    std::vector<std::string> names;
    std::vector<std::string> subjects;
    std::vector<std::string> files;
    const std::string_view body =
        fuzz::ReadFields(std::string_view(reinterpret_cast<const char*>(data), size),
                         {{"name: ", &names}, {"subject: ", &subjects}, {"file: ", &files}});
    files.resize(std::min<std::size_t>(files.size(), 8));

    smtp.Reset();
    smtp.MailFrom = "me@example.org";
    smtp.MailTo = "you@example.org";
    smtp.MailFromName = names.empty() ? "" : names.back();
    smtp.MailSubject = subjects.empty() ? "" : subjects.back();
    smtp.MailBody = std::string(body);
    const std::filesystem::path place = folder.Path() / "attachments";
    std::filesystem::remove_all(place);
    std::filesystem::create_directory(place);
    bool lineBreakInName = false;
    for (std::string& file : files) {
        file = UsableFileName(file);
        std::ofstream(place / file) << "attached";
        smtp.Attachments.push_back((place / file).string());
        lineBreakInName |= file.find_first_of("\r\n") != std::string::npos;
    }

    for (const MessageCharset charset : {MessageCharset::Windows1251, MessageCharset::Utf8}) {
        CheckEncodedWords(smtp.MailFromName, charset);
        CheckEncodedWords(smtp.MailSubject, charset);
        for (const std::string& file : files) {
            CheckNameParameters(file, charset);
        }
    }
    CheckQuotedPrintable(body);
    for (const std::string& text : {smtp.MailFromName, smtp.MailSubject, smtp.MailBody}) {
        CheckCharsetsAgree(text);
    }

    const std::optional<std::string> refused = smtp.PrepareMessage();
    Require(refused.has_value() == lineBreakInName,
            "a message is refused only for a line break in an attachment's name");
    if (refused) {
        return 0;
    }
    const std::string_view message = AsText(smtp.MessageText());
    Require(LongestLine(message) <= kMaxLine, "no line of the message is over 998 bytes");
    const std::string_view head = message.substr(0, message.find("\r\n\r\n"));

    const std::string from = HeaderValue(head, "From");
    const std::string display = from.substr(0, from.rfind("<me@example.org"));
    if (IsWellFormed(smtp.MailFromName)) {
        Require(DecodeWords(display) == smtp.MailFromName, "the sender name reads back");
    }
    if (IsWellFormed(smtp.MailSubject)) {
        Require(DecodeWords(HeaderValue(head, "Subject")) == smtp.MailSubject,
                "the subject reads back");
    }
    const std::vector<std::string_view> parts = Parts(message, HeaderValue(head, "Content-Type"));
    Require(parts.size() == 1 + files.size(), "the text part, then a part per attachment");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string_view part = parts[1 + i];
        const std::string disposition =
            HeaderValue(part.substr(0, part.find("\r\n\r\n")), "Content-Disposition");
        if (IsWellFormed(files[i])) {
            Require(AttachmentName(disposition) == files[i], "the attachment's name reads back");
        }
    }
    return 0;
}

#include "cli/sendmail_message.h"

#include <algorithm>
#include <cctype>

namespace quillpost {
namespace {

constexpr std::string_view kCrLf = "\r\n";

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered;
}

// Where the line that starts at `at` ends, its line end included.
std::size_t LineEnd(std::string_view text, std::size_t at) {
    const std::size_t end = text.find(kCrLf, at);
    return end == std::string_view::npos ? text.size() : end + kCrLf.size();
}

}  // namespace

SendmailMessage::SendmailMessage(std::string_view input, bool dotEndsInput) {
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t end = input.find('\n', at);
        std::string_view line = input.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? input.size() : end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (dotEndsInput && line == ".") {
            break;
        }
        Text_.append(line);
        Text_.append(kCrLf);
    }
    // The header ends at the first empty line; a message without one is all header.
    std::size_t at = 0;
    while (at < Text_.size() && Text_.compare(at, kCrLf.size(), kCrLf) != 0) {
        at = LineEnd(Text_, at);
    }
    HeaderEnd_ = at;
}

std::vector<SendmailMessage::Field> SendmailMessage::Fields() const {
    std::vector<Field> fields;
    for (std::size_t at = 0; at < HeaderEnd_;) {
        std::size_t end = LineEnd(Text_, at);
        std::string value = Text_.substr(at, end - at - kCrLf.size());
        while (end < HeaderEnd_ && (Text_[end] == ' ' || Text_[end] == '\t')) {
            const std::size_t next = LineEnd(Text_, end);
            value += Text_.substr(end, next - end - kCrLf.size());
            end = next;
        }
        std::replace(value.begin(), value.end(), '\t', ' ');
        const std::size_t colon = value.find(':');
        if (colon != std::string::npos) {
            fields.push_back({at, end, value.substr(0, colon), value.substr(colon + 1)});
        }
        at = end;
    }
    return fields;
}

std::vector<std::string> SendmailMessage::FieldValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const Field& field : Fields()) {
        if (SameLetters(field.Name, name)) {
            values.push_back(field.Value);
        }
    }
    return values;
}

// The charset of a MIME part stands in its own Content-Type field, which may be in the body of
// a multipart message, so every line of the message that begins one is looked at.
bool SendmailMessage::HasUnlabelledEightBit() const {
    if (std::none_of(Text_.begin(), Text_.end(), [](char c) { return (c & 0x80) != 0; })) {
        return false;
    }
    constexpr std::string_view kContentType = "content-type:";
    for (std::size_t at = 0; at < Text_.size();) {
        std::size_t end = LineEnd(Text_, at);
        if (SameLetters(std::string_view(Text_).substr(at, kContentType.size()), kContentType)) {
            while (end < Text_.size() && (Text_[end] == ' ' || Text_[end] == '\t')) {
                end = LineEnd(Text_, end);
            }
            if (Lowered(std::string_view(Text_).substr(at, end - at)).find("charset=") !=
                std::string::npos) {
                return false;
            }
        }
        at = end;
    }
    return true;
}

void SendmailMessage::RemoveField(std::string_view name) {
    const std::vector<Field> fields = Fields();
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        if (SameLetters(field->Name, name)) {
            Text_.erase(field->Begin, field->End - field->Begin);
            HeaderEnd_ -= field->End - field->Begin;
        }
    }
}

void SendmailMessage::PrependField(std::string_view name, std::string_view value) {
    const std::string line = std::string(name) + ": " + std::string(value) + std::string(kCrLf);
    Text_.insert(0, line);
    HeaderEnd_ += line.size();
}

}  // namespace quillpost

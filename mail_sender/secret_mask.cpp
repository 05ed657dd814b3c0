#include "mail_sender/secret_mask.h"

#include <algorithm>

namespace quillpost {
namespace {

bool IsWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z') || byte >= 0x80 || c == '.' || c == '-' || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where masking may begin in the line that starts at `at`: after its three-digit code and the
// "-" or space that follows it.
std::size_t AfterReplyCode(std::string_view text, std::size_t at) {
    std::size_t digits = 0;
    while (digits < 3 && at + digits < text.size() && IsDigit(text[at + digits])) {
        ++digits;
    }
    if (digits < 3) {
        return at;
    }
    const std::size_t after = at + 3;
    return after < text.size() && (text[after] == '-' || text[after] == ' ') ? after + 1 : after;
}

// Whether the match at `at` is a word of its own; `from` is where the line's maskable text begins.
bool StandsAlone(std::string_view text, std::size_t from, std::size_t at, std::size_t length) {
    const bool startsWord = at == from || !IsWordByte(text[at - 1]);
    const bool endsWord = at + length == text.size() || !IsWordByte(text[at + length]);
    return startsWord && endsWord;
}

}  // namespace

std::string MaskSecret(std::string reply, std::string_view secret) {
    if (secret.empty()) {
        return reply;
    }
    std::string masked;
    masked.reserve(reply.size());
    const std::string_view text = reply;
    for (std::size_t lineStart = 0; lineStart < text.size();) {
        const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size() - 1) + 1;
        const std::string_view upToLineEnd = text.substr(0, lineEnd);
        const std::size_t from = AfterReplyCode(text, lineStart);
        std::size_t at = from;
        masked.append(text.substr(lineStart, at - lineStart));
        for (;;) {
            const std::size_t found = upToLineEnd.find(secret, at);
            if (found == std::string_view::npos) {
                break;
            }
            if (StandsAlone(text, from, found, secret.size())) {
                masked.append(text.substr(at, found - at)).append(kMaskedSecret);
                at = found + secret.size();
            } else {
                masked.append(text.substr(at, found + 1 - at));
                at = found + 1;
            }
        }
        masked.append(text.substr(at, lineEnd - at));
        lineStart = lineEnd;
    }
    return masked;
}

}  // namespace quillpost

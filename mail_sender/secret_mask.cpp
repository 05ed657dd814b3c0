#include "mail_sender/secret_mask.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "mail_sender/smtp_commands.h"
#include "message/message_composer.h"

namespace quillpost {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the line that starts at `at` may begin to be masked: after its three-digit code and the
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

// Marks every byte that some occurrence of a secret covers, overlapping ones included, so that
// no part of one secret is left showing beside or inside another.
std::vector<bool> SecretBytes(std::string_view text,
                              std::initializer_list<std::string_view> secrets) {
    std::vector<bool> covered(text.size(), false);
    for (const std::string_view secret : secrets) {
        if (secret.empty()) {
            continue;
        }
        for (std::size_t at = text.find(secret); at != std::string_view::npos;
             at = text.find(secret, at + 1)) {
            std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at), secret.size(), true);
        }
    }
    // A reply code is the server's, even where a secret's bytes match it.
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t from = AfterReplyCode(text, line);
        std::fill(covered.begin() + static_cast<std::ptrdiff_t>(line),
                  covered.begin() + static_cast<std::ptrdiff_t>(from), false);
        const std::size_t end = text.find('\n', line);
        line = end == std::string_view::npos ? text.size() : end + 1;
    }
    return covered;
}

}  // namespace

std::string MaskPassword(const std::string& reply, std::string_view login,
                         std::string_view password) {
    if (password.empty()) {
        return reply;
    }
    const std::string base64 = EncodeTextBase64(std::string(password));
    const std::string authPlain = AuthPlainResponse(login, password);
    const std::vector<bool> covered = SecretBytes(reply, {password, base64, authPlain});
    std::string masked;
    masked.reserve(reply.size());
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if (!covered[i]) {
            masked += reply[i];
        } else if (i == 0 || !covered[i - 1]) {
            masked.append(kMaskedSecret);
        }
    }
    return masked;
}

}  // namespace quillpost

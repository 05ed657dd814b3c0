#include "tls/certificate_summary.h"

#include <cctype>

namespace quillpost::tls {

std::optional<std::string> NormalizedFingerprint(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c == ':') {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (digits.size() != 64) {
        return std::nullopt;
    }
    return digits;
}

}  // namespace quillpost::tls

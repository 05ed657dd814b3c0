#include "message/message_identifiers.h"

#include <algorithm>

#include "message/random_hex.h"

namespace quillpost {
namespace {

// 16 bytes give the 32 digits.
constexpr std::size_t kRandomBytes = 16;
constexpr std::size_t kLongestDomain = 253;
constexpr std::string_view kFallbackDomain = "quillpost.invalid";

// atext of RFC 5322 section 3.2.3.
bool IsAtomCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// dot-atom-text: atoms joined by single full stops.
bool IsDotAtom(std::string_view text) {
    return !text.empty() && text.size() <= kLongestDomain && text.front() != '.' &&
           text.back() != '.' && text.find("..") == std::string_view::npos &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '.' || IsAtomCharacter(c); });
}

}  // namespace

std::string NewBoundary() {
    return "----=_NextPart_" + RandomHex(kRandomBytes);
}

std::string NewMessageId(std::string_view senderAddress) {
    const std::size_t at = senderAddress.rfind('@');
    std::string_view domain =
        at == std::string_view::npos ? std::string_view() : senderAddress.substr(at + 1);
    if (!IsDotAtom(domain)) {
        domain = kFallbackDomain;
    }
    std::string id = "<";
    id.append(RandomHex(kRandomBytes)).append("@").append(domain).append(">");
    return id;
}

}  // namespace quillpost

#include "message/address_idna.h"

#include <idn2.h>

#include <memory>

#include "message/message_charset.h"

namespace quillpost {

std::optional<std::string> WithAsciiDomain(std::string_view address) {
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || IsAscii(address.substr(at + 1))) {
        return std::string(address);
    }
    const std::string domain(address.substr(at + 1));
    char* converted = nullptr;
    // Non-transitional processing, as current browsers and mail programs do: "ß" stays "ß".
    const int status =
        idn2_to_ascii_8z(domain.c_str(), &converted, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
    const std::unique_ptr<char, decltype(&idn2_free)> owned(converted, &idn2_free);
    if (status != IDN2_OK) {
        return std::nullopt;
    }
    return std::string(address.substr(0, at + 1)) + owned.get();
}

}  // namespace quillpost

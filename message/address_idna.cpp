#include "message/address_idna.h"

#include <idn2.h>

#include <memory>
#include <vector>

#include "common/utf8.h"

namespace quillpost {

std::optional<std::string> AsciiHostName(std::string_view name) {
    if (IsAscii(name)) {
        return std::string(name);
    }
    // The name is read as text by the decoder every conversion uses, so that a byte the
    // message would show as "?" is no part of a name; libidn2 gets the code points.
    const std::optional<std::u32string> text = CodePoints(name);
    if (!text) {
        return std::nullopt;
    }
    std::vector<uint32_t> codePoints(text->begin(), text->end());
    codePoints.push_back(0);
    char* converted = nullptr;
    // Non-transitional processing, as current browsers and mail programs do: "ß" stays "ß".
    const int status =
        idn2_to_ascii_4z(codePoints.data(), &converted, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
    const std::unique_ptr<char, decltype(&idn2_free)> owned(converted, &idn2_free);
    if (status != IDN2_OK) {
        return std::nullopt;
    }
    return std::string(owned.get());
}

std::optional<std::string> WithAsciiDomain(std::string_view address) {
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos) {
        return std::string(address);
    }
    const std::optional<std::string> domain = AsciiHostName(address.substr(at + 1));
    if (!domain) {
        return std::nullopt;
    }
    return std::string(address.substr(0, at + 1)) + *domain;
}

}  // namespace quillpost

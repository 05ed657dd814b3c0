#pragma once

#include <optional>
#include <string>
#include <string_view>

// Internationalised domain names in addresses and server names: IDNA 2008 with the UTS #46
// mapping (RFC 5891), through libidn2.
namespace quillpost {

// The host name written as A-labels ("Почта.рф" gives "xn--80a1acny.xn--p1ai"), as it is looked
// up and checked against a certificate. An ASCII name comes back byte for byte. nullopt when the
// name is no well-formed UTF-8 or IDNA refuses it.
std::optional<std::string> AsciiHostName(std::string_view name);

// The address with the domain after its last "@" written as A-labels ("иван@Пример.РФ" gives
// "иван@xn--e1afmkfd.xn--p1ai"); the local part is left as it is. An address whose domain is
// ASCII, or that has no "@", comes back byte for byte. nullopt when the domain is no well-formed
// UTF-8 or IDNA refuses it.
std::optional<std::string> WithAsciiDomain(std::string_view address);

}  // namespace quillpost

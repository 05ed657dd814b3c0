#pragma once

#include <string>
#include <string_view>

namespace quillpost {

// A new multipart boundary for every message: "----=_NextPart_" and 32 random lowercase
// hexadecimal digits. Being random, no body can hold its delimiter line (RFC 2046 section 5.1.1).
std::string NewBoundary();

// A new Message-ID value (RFC 5322 section 3.6.4): "<", 32 random lowercase hexadecimal digits,
// "@", the domain of the sender address and ">". A sender address without a domain that a
// msg-id can carry (a dot-atom of ASCII letters, digits and the other atom characters, at most
// 253 of them) gives the domain "quillpost.invalid".
std::string NewMessageId(std::string_view senderAddress);

}  // namespace quillpost

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a server's refusal means for the user, in Russian: chosen by the reply code (RFC 5321,
// section 4.2) and the enhanced status code after it (RFC 3463, RFC 4954 and RFC 5248 for the
// authentication ones), for the refusals users meet most.
namespace quillpost {

// The explanation of the whole reply, one sentence or two without a line end, or empty when the
// refusal is none of the common ones. sizeLimit is the SIZE the server offers (RFC 1870), shown
// with a refusal for size when known.
//   535, X.7.8           the login or the password is refused
//   530, X.7.0, X.7.11   the server wants authentication or encryption first
//   552, X.3.4, X.2.3    the letter is too large
//   X.1.1 (5xx)          the mailbox does not exist
//   553, 501, X.1.3, X.1.7   an address is malformed
//   4xx                  a temporary failure: try later
std::string RefusalExplanation(std::string_view reply, std::optional<uint64_t> sizeLimit);

// The text ErrorSend carries for a refusal: the explanation on a line of its own when there is
// one, then the server's reply whole. A refused recipient (as typed) comes first, with the note
// that the letter has gone to nobody.
std::string ExplainedRefusal(std::string_view reply, std::optional<uint64_t> sizeLimit,
                             std::optional<std::string_view> refusedRecipient = std::nullopt);

}  // namespace quillpost

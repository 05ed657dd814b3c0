#pragma once

#include <string>
#include <string_view>

namespace quillpost {

inline constexpr std::string_view kMaskedSecret = "***";

// The reply as it may be shown: every occurrence of the password, of its Base64 (AUTH LOGIN's
// line) and of AUTH PLAIN's response for the login is replaced by kMaskedSecret, whatever touches
// it (a secret "5" turns "5.7.8" into "***.7.8"); where occurrences touch or overlap, one
// kMaskedSecret stands for all of them. The reply code at the start of each line and the "-" or
// space after it are never changed, nor is any text outside the occurrences. An empty password
// masks nothing.
std::string MaskPassword(const std::string& reply, std::string_view login,
                         std::string_view password);

}  // namespace quillpost

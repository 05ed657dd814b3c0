#pragma once

#include <string>
#include <string_view>

namespace quillpost {

inline constexpr std::string_view kMaskedSecret = "***";

// The reply with every place where `secret` stands as a whole word replaced by kMaskedSecret. A
// whole word is bounded on both sides by the text's start or end or by a character that cannot
// be part of a word (letters, digits, bytes of non-ASCII characters and ".", "-", "_" can); so a
// secret "5" leaves "535 5.7.8" alone. The reply code at the start of each line is never
// changed. An empty secret changes nothing.
std::string MaskSecret(std::string reply, std::string_view secret);

}  // namespace quillpost

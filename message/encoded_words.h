#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "message/message_charset.h"

namespace quillpost {

// The RFC 2047 "B" encoded words of a text already in the charset: "=?" + label + "?B?" + Base64
// + "?=", each at most 75 characters (section 2) and of whole characters (section 5), in order.
// An empty text gives no word, since an encoded word may not be empty.
std::vector<std::string> EncodedWords(std::string_view text, MessageCharset charset);

// The words on folded lines: joined by CR LF and a space (RFC 5322 section 2.2.3). A reader drops
// the white space between two encoded words (RFC 2047 section 6.2).
std::string FoldedWords(const std::vector<std::string>& words);

}  // namespace quillpost

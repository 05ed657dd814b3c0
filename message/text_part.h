#pragma once

#include <string>
#include <string_view>

namespace quillpost {

// The plain-text part's body as it goes out, and the label of its Content-Transfer-Encoding
// (RFC 2045 section 6.2): "7bit" for ASCII lines, "8bit" when a byte is above 127, and
// "quoted-printable" when a line is longer than the 998 bytes a line may have (RFC 5322
// section 2.1.1, RFC 5321 section 4.5.3.1.6).
struct TextPartBody {
    std::string_view TransferEncoding;
    std::string Text;
};

// body is in the message's charset with CR LF line breaks.
TextPartBody EncodeTextPart(std::string body);

}  // namespace quillpost

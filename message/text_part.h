#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/typed_value.h"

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

// Where the text part stands in a composed message.
struct TextPartPlace {
    std::size_t EncodingAt = 0;  // its Content-Transfer-Encoding label
    std::size_t BodyAt = 0;      // its body, up to BodyEnd
    std::size_t BodyEnd = 0;
    std::size_t End = 0;    // only the lines before it can begin with "."
    bool EightBit = false;  // the label is "8bit"
};

// Rewrites an 8-bit text part as quoted-printable, for a server that takes no 8-bit data
// (RFC 6152); the rest of the message stays as it is, and place follows the new text part.
void RecodeTextPartQuotedPrintable(Bytes& message, TextPartPlace& place);

}  // namespace quillpost

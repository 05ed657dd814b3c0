#pragma once

#include <string>
#include <string_view>

namespace quillpost {

// The quoted-printable form (RFC 2045 section 6.7) of bytes whose line breaks are all CR LF:
// the breaks stay, every other byte outside "!" to "~" and every "=" becomes "=XX", a space or
// tab before a break or at the end becomes "=20" or "=09", and "=" with CR LF breaks a line
// softly so that no encoded line exceeds 76 characters.
std::string EncodeQuotedPrintable(std::string_view text);

}  // namespace quillpost

#include "message/text_part.h"

#include <algorithm>

#include "message/quoted_printable.h"

namespace quillpost {
namespace {

constexpr std::size_t kLongestLine = 998;

bool HasLongLine(std::string_view text) {
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        if (end - start > kLongestLine) {
            return true;
        }
        start = end + 2;
    }
    return false;
}

bool HasEightBitByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

TextPartBody EncodeTextPart(std::string body) {
    if (HasLongLine(body)) {
        return {"quoted-printable", EncodeQuotedPrintable(body)};
    }
    return {HasEightBitByte(body) ? "8bit" : "7bit", std::move(body)};
}

}  // namespace quillpost

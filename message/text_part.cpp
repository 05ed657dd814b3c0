#include "message/text_part.h"

#include <algorithm>

#include "common/utf8.h"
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

}  // namespace

TextPartBody EncodeTextPart(std::string body) {
    if (HasLongLine(body)) {
        return {"quoted-printable", EncodeQuotedPrintable(body)};
    }
    return {IsAscii(body) ? "7bit" : "8bit", std::move(body)};
}

}  // namespace quillpost

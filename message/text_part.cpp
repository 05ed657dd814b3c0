#include "message/text_part.h"

#include <algorithm>

#include "common/utf8.h"
#include "message/quoted_printable.h"

namespace quillpost {
namespace {

constexpr std::size_t kLongestLine = 998;
constexpr std::string_view kEightBit = "8bit";
constexpr std::string_view kQuotedPrintable = "quoted-printable";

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
        return {kQuotedPrintable, EncodeQuotedPrintable(body)};
    }
    return {IsAscii(body) ? "7bit" : kEightBit, std::move(body)};
}

void RecodeTextPartQuotedPrintable(Bytes& message, TextPartPlace& place) {
    const auto at = [&message](std::size_t offset) {
        return message.begin() + static_cast<std::ptrdiff_t>(offset);
    };
    const std::string body = EncodeQuotedPrintable(
        std::string_view(reinterpret_cast<const char*>(message.data()) + place.BodyAt,
                         place.BodyEnd - place.BodyAt));
    Bytes recoded;
    recoded.reserve(message.size() + body.size() - (place.BodyEnd - place.BodyAt) +
                    kQuotedPrintable.size());
    recoded.insert(recoded.end(), message.begin(), at(place.EncodingAt));
    recoded.insert(recoded.end(), kQuotedPrintable.begin(), kQuotedPrintable.end());
    recoded.insert(recoded.end(), at(place.EncodingAt + kEightBit.size()), at(place.BodyAt));
    const std::size_t bodyAt = recoded.size();
    recoded.insert(recoded.end(), body.begin(), body.end());
    const std::size_t bodyEnd = recoded.size();
    recoded.insert(recoded.end(), at(place.BodyEnd), message.end());
    place = {place.EncodingAt, bodyAt, bodyEnd, place.End + bodyEnd - place.BodyEnd, false};
    message = std::move(recoded);
}

}  // namespace quillpost

#include "message/quoted_printable.h"

namespace quillpost {
namespace {

constexpr std::size_t kLongestLine = 76;

// One byte as it stands in the encoded text.
std::string EncodedByte(char c, bool endsLine) {
    const auto byte = static_cast<unsigned char>(c);
    const bool blank = c == ' ' || c == '\t';
    if ((byte >= '!' && byte <= '~' && c != '=') || (blank && !endsLine)) {
        return std::string(1, c);
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {'=', kDigits[byte >> 4], kDigits[byte & 15]};
}

}  // namespace

std::string EncodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\r\n") {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        const bool endsLine = i + 1 == text.size() || text.substr(i + 1, 2) == "\r\n";
        const std::string encoded = EncodedByte(text[i], endsLine);
        // The last piece of a line may take the place of the soft break's "=".
        const std::size_t room = endsLine ? kLongestLine : kLongestLine - 1;
        if (lineLength + encoded.size() > room) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += encoded;
        lineLength += encoded.size();
    }
    return out;
}

}  // namespace quillpost

#include "message/line_breaks.h"

namespace quillpost {
namespace {

// The length of the line break at text[i] (2 for CR LF, 1 for a lone CR or LF), 0 for none.
std::size_t BreakLength(std::string_view text, std::size_t i) {
    if (text[i] == '\n') {
        return 1;
    }
    if (text[i] == '\r') {
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    }
    return 0;
}

}  // namespace

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t breakLength = BreakLength(text, i);
        if (breakLength == 0) {
            ++i;
            continue;
        }
        out.append(text.substr(lineStart, i - lineStart));
        out += "\r\n";
        i += breakLength;
        lineStart = i;
    }
    out.append(text.substr(lineStart));
    return out;
}

}  // namespace quillpost

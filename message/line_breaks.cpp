#include "message/line_breaks.h"

#include <algorithm>
#include <stdexcept>

#include "common/ansi_text.h"
#include "message/base64.h"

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

std::string WrapLines(const std::string& text) {
    const Bytes wrapped = InsertLineBreaks(kBase64LineLength, StringToBytes(text));
    return FromAnsi(
        std::string_view(reinterpret_cast<const char*>(wrapped.data()), wrapped.size()));
}

Bytes InsertLineBreaks(int32_t lineLength, std::span<const uint8_t> input) {
    if (lineLength < 1) {
        throw std::invalid_argument("InsertLineBreaks needs a line length of at least 1");
    }
    const auto length = static_cast<std::size_t>(lineLength);
    Bytes out(input.size() + 2 * (input.size() / length));
    uint8_t* end = out.data();
    for (std::size_t i = 0; i < input.size(); i += length) {
        const std::size_t count = std::min(length, input.size() - i);
        end = std::copy_n(input.data() + i, count, end);
        if (count == length) {
            *end++ = '\r';
            *end++ = '\n';
        }
    }
    return out;
}

Bytes RemoveLineBreaks(std::span<const uint8_t> input) {
    Bytes out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') {
            ++i;
        } else {
            out.push_back(input[i]);
        }
    }
    return out;
}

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

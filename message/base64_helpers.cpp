#include "message/base64_helpers.h"

#include <algorithm>
#include <stdexcept>

#include "common/ansi_text.h"
#include "message/attachment_file.h"
#include "message/page_aligned_buffer.h"

namespace quillpost {

Bytes DecodeBase64(std::span<const uint8_t> input) {
    const std::size_t length = input.size();
    std::size_t padding = 0;
    if (length >= 1 && input[length - 1] == '=') {
        padding = length >= 2 && input[length - 2] == '=' ? 2 : 1;
    }
    // An input shorter than its padding, or whose last group is incomplete, must not make the
    // groups write past the output.
    const std::size_t groups = length / 4;
    // Zeroed: a padding character inside the input ends the decoding early.
    Bytes out(groups * 3 > padding ? groups * 3 - padding : 0, 0);
    auto put = [&out](std::size_t position, int value) {
        if (position < out.size()) {
            out[position] = static_cast<uint8_t>(value);
        }
    };
    for (std::size_t g = 0; g < groups; ++g) {
        const uint8_t* codes = input.data() + 4 * g;
        const int x0 = Base64Value(codes[0]);
        const int x1 = Base64Value(codes[1]);
        const int x2 = Base64Value(codes[2]);
        const int x3 = Base64Value(codes[3]);
        const std::size_t o = 3 * g;
        put(o, (x0 << 2) | ((x1 >> 4) & 3));
        if (x2 == kBase64Padding) {
            break;
        }
        put(o + 1, ((x1 & 15) << 4) | ((x2 >> 2) & 15));
        if (x3 == kBase64Padding) {
            break;
        }
        put(o + 2, ((x2 & 3) << 6) | x3);
    }
    return out;
}

std::string EncodeFileBase64(const std::string& path) {
    const AttachmentFile file(path);
    std::string codes(EncodedBase64Length(file.Size()), '\0');
    auto* out = reinterpret_cast<uint8_t*>(codes.data());
    // Blocks of whole groups, so that each encodes on its own.
    const PageAlignedBuffer block(std::min(kBase64FileBlockSize, file.Size()));
    for (std::size_t offset = 0; offset < file.Size(); offset += block.Data().size()) {
        const auto filled = block.Data().first(std::min(block.Data().size(), file.Size() - offset));
        file.ReadAt(offset, filled);
        EncodeBase64Into(filled, out);
        out += EncodedBase64Length(filled.size());
    }
    return codes;
}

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

}  // namespace quillpost

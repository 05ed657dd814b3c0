#include "message/base64.h"

#include <cstring>

#include "common/ansi_text.h"
#include "message/attachment_file.h"

namespace quillpost {
namespace {

// Each 12-bit half of a group of 3 bytes gives two codes at once, halving the look-ups.
constexpr auto kCodePairs = [] {
    std::array<std::array<uint8_t, 2>, 4096> pairs{};
    for (std::size_t half = 0; half < pairs.size(); ++half) {
        pairs[half] = {Base64Alphabet[half >> 6], Base64Alphabet[half & 63]};
    }
    return pairs;
}();

// Encodes the complete groups of 3 bytes and returns where the codes end.
uint8_t* EncodeGroups(const uint8_t* in, std::size_t groups, uint8_t* out) {
    for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
        const uint32_t group = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
        std::memcpy(out, kCodePairs[group >> 12].data(), 2);
        std::memcpy(out + 2, kCodePairs[group & 0xFFF].data(), 2);
    }
    return out;
}

}  // namespace

void EncodeBase64Into(std::span<const uint8_t> input, uint8_t* out) {
    const std::size_t rest = input.size() % 3;
    out = EncodeGroups(input.data(), input.size() / 3, out);
    const uint8_t* last = input.data() + input.size() - rest;
    if (rest == 1) {
        out[0] = Base64Alphabet[last[0] >> 2];
        out[1] = Base64Alphabet[(last[0] & 3) << 4];
        out[2] = '=';
        out[3] = '=';
    } else if (rest == 2) {
        out[0] = Base64Alphabet[last[0] >> 2];
        out[1] = Base64Alphabet[((last[0] & 3) << 4) | (last[1] >> 4)];
        out[2] = Base64Alphabet[(last[1] & 15) << 2];
        out[3] = '=';
    }
}

Bytes EncodeBase64(std::span<const uint8_t> input) {
    Bytes out(EncodedBase64Length(input.size()));
    EncodeBase64Into(input, out.data());
    return out;
}

std::string EncodeFileBase64(const std::string& path) {
    const AttachmentFile file(path);
    std::string codes(EncodedBase64Length(file.Size()), '\0');
    auto* out = reinterpret_cast<uint8_t*>(codes.data());
    file.ReadBlocks(kBase64FileBlockSize, [&out](std::span<const uint8_t> block) {
        EncodeBase64Into(block, out);
        out += EncodedBase64Length(block.size());
    });
    return codes;
}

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

Bytes StringToBytes(const std::string& text) {
    Bytes bytes;
    bytes.reserve(text.size());
    AppendAnsi(bytes, text);
    return bytes;
}

}  // namespace quillpost

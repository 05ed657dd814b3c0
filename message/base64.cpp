#include "message/base64.h"

#include <cstring>

#include "common/ansi_text.h"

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

Bytes StringToBytes(const std::string& text) {
    Bytes bytes;
    bytes.reserve(text.size());
    AppendAnsi(bytes, text);
    return bytes;
}

}  // namespace quillpost

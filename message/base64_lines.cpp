#include "message/base64_lines.h"

#include <cstring>

#include "message/base64.h"
#include "message/base64_lines_p.h"

namespace quillpost {
namespace detail {

void EncodeBase64LinesScalar(const uint8_t* in, std::size_t lines, uint8_t* out) {
    for (std::size_t line = 0; line < lines; ++line) {
        EncodeBase64Into(std::span(in, kBase64LineBytes), out);
        std::memcpy(out + kBase64LineLength, "\r\n", 2);
        in += kBase64LineBytes;
        out += kBase64WrappedLineSize;
    }
}

bool UsesAvx2Lines() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

}  // namespace detail

uint8_t* EncodeBase64LinesInto(std::span<const uint8_t> input, uint8_t* out) {
    const std::size_t lines = input.size() / kBase64LineBytes;
#if defined(__x86_64__)
    if (detail::UsesAvx2Lines()) {
        detail::EncodeBase64LinesAvx2(input.data(), lines, out);
    } else {
        detail::EncodeBase64LinesScalar(input.data(), lines, out);
    }
#else
    detail::EncodeBase64LinesScalar(input.data(), lines, out);
#endif
    out += lines * kBase64WrappedLineSize;
    const auto rest = input.subspan(lines * kBase64LineBytes);
    EncodeBase64Into(rest, out);
    out += EncodedBase64Length(rest.size());
    // 55 and 56 bytes also fill a line once padded, and WrapLines breaks it too.
    if (EncodedBase64Length(rest.size()) == kBase64LineLength) {
        std::memcpy(out, "\r\n", 2);
        out += 2;
    }
    return out;
}

}  // namespace quillpost

// DecodeBase64 over arbitrary codes, and every encoding path against the decoder: the plain codes,
// the wrapped lines of a message part (in blocks, as files are read, by the vector unit and the
// scalar encoder alike) and WrapLines.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "message/base64.h"
#include "message/base64_helpers.h"
#include "message/base64_lines.h"
#include "message/base64_lines_p.h"

using namespace quillpost;
using fuzz::Require;

namespace {

bool IsCode(uint8_t c) {
    return std::find(Base64Alphabet.begin(), Base64Alphabet.end(), c) != Base64Alphabet.end();
}

void CheckDecoder(std::span<const uint8_t> codes) {
    const Bytes decoded = DecodeBase64(codes);
    Require(decoded.size() <= codes.size() / 4 * 3, "decoding gives at most 3 bytes a group");
    // Whatever it gave, it gives again through an encoding of it.
    Require(DecodeBase64(EncodeBase64(decoded)) == decoded, "decoded bytes survive re-encoding");
}

void CheckRoundTrip(std::span<const uint8_t> bytes) {
    const Bytes codes = EncodeBase64(bytes);
    Require(codes.size() == EncodedBase64Length(bytes.size()), "4 codes for every started 3 bytes");
    const std::size_t padding = (3 - bytes.size() % 3) % 3;
    Require(std::all_of(codes.begin(), codes.end() - padding, IsCode), "only alphabet codes");
    Require(std::all_of(codes.end() - padding, codes.end(), [](uint8_t c) { return c == '='; }),
            "\"=\" fills the last group");
    Require(DecodeBase64(codes) == Bytes(bytes.begin(), bytes.end()), "decode(encode(x)) == x");
}

// Message parts are encoded block by block; every block but the last is whole lines.
void CheckLines(std::span<const uint8_t> bytes, std::size_t firstBlockLines) {
    const std::size_t split = std::min(bytes.size(), firstBlockLines * kBase64LineBytes);
    Bytes lines(WrappedBase64Length(bytes.size()));
    uint8_t* end = EncodeBase64LinesInto(bytes.first(split), lines.data());
    end = EncodeBase64LinesInto(bytes.subspan(split), end);
    Require(end == lines.data() + lines.size(), "the length known in advance");

    const Bytes codes = EncodeBase64(bytes);
    const std::string wrapped = WrapLines(std::string(codes.begin(), codes.end()));
    Require(lines == Bytes(wrapped.begin(), wrapped.end()), "blocks wrap as WrapLines does");
    Require(RemoveLineBreaks(lines) == codes, "the lines are the codes with CR LF between");
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == '\n') {
            Require(i - lineStart == kBase64LineLength + 1, "every full line is 76 codes");
            lineStart = i + 1;
        }
    }
    Require(lines.size() - lineStart < kBase64LineLength, "the last line is shorter than 76");

#if defined(__x86_64__)
    // The vector unit's lines are the scalar encoder's, byte for byte.
    const std::size_t whole = bytes.size() / kBase64LineBytes;
    if (detail::UsesAvx2Lines() && whole > 0) {
        Bytes scalar(whole * kBase64WrappedLineSize);
        Bytes vector(whole * kBase64WrappedLineSize);
        detail::EncodeBase64LinesScalar(bytes.data(), whole, scalar.data());
        detail::EncodeBase64LinesAvx2(bytes.data(), whole, vector.data());
        Require(scalar == vector, "AVX2 lines equal the scalar ones");
    }
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> input(data, size);
    CheckDecoder(input);
    CheckRoundTrip(input);
    CheckLines(input, size == 0 ? 0 : data[0] % 4);
    return 0;
}

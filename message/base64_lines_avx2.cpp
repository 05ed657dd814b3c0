// Built with -mavx2 and called only on processors that have it. The method is the well-known one
// for vector Base64: spread 24 bytes over eight 32-bit words, cut out the 6-bit values with two
// multiplications, and turn values into codes by adding an offset per range of values.
#include <immintrin.h>

#include <cstring>

#include "message/base64.h"
#include "message/base64_lines.h"
#include "message/base64_lines_p.h"

namespace quillpost::detail {
namespace {

// The 32 codes of the 24 bytes at in. Reads exactly those 24 bytes: the low half comes from
// in[0..15], the high half from in[8..23], each using 12 of its bytes.
__m256i EncodeGroupOf24(const uint8_t* in) {
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8)), 1);
    // Each word gets b1 b0 b2 b1 of its group of three, so that its four 6-bit values stand at
    // fixed bit positions.
    const __m256i spread = _mm256_shuffle_epi8(
        bytes, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14));
    const __m256i first = _mm256_mulhi_epu16(
        _mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
    const __m256i second = _mm256_mullo_epi16(
        _mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(first, second);

    // Offsets by range: 0-25 +65 ("A"), 26-51 +71 ("a"), 52-61 -4 ("0"), 62 -19 ("+"), 63 -16
    // ("/").
    const __m256i offsets =
        _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0, 65, 71, -4,
                         -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    range = _mm256_sub_epi8(range, _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
}

void Store(uint8_t* out, __m256i codes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), codes);
}

}  // namespace

// 57 bytes are two groups of 24 and 9 more; the third group is taken from bytes 33 to 56, so it
// overlaps the second and writes eight of its codes again, with the same values.
void EncodeBase64LinesAvx2(const uint8_t* in, std::size_t lines, uint8_t* out) {
    static_assert(kBase64LineBytes == 57 && kBase64LineLength == 76);
    for (std::size_t line = 0; line < lines; ++line) {
        Store(out, EncodeGroupOf24(in));
        Store(out + 32, EncodeGroupOf24(in + 24));
        Store(out + 44, EncodeGroupOf24(in + 33));
        std::memcpy(out + kBase64LineLength, "\r\n", 2);
        in += kBase64LineBytes;
        out += kBase64WrappedLineSize;
    }
}

}  // namespace quillpost::detail

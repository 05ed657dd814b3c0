#include "message/base64_lines.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>

#include "message/base64.h"
#include "message/base64_helpers.h"
#include "message/base64_lines_p.h"

namespace quillpost {
namespace {

Bytes RandomBytes(std::size_t length, std::mt19937& random) {
    Bytes bytes(length);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

// What the codec's own routines give: the codes of EncodeBase64, wrapped by WrapLines.
std::string SpecLines(const Bytes& input) {
    const Bytes codes = EncodeBase64(input);
    return WrapLines(std::string(codes.begin(), codes.end()));
}

std::string Lines(const Bytes& input) {
    Bytes out(WrappedBase64Length(input.size()));
    const uint8_t* end = EncodeBase64LinesInto(input, out.data());
    EXPECT_EQ(end, out.data() + out.size()) << input.size();
    return std::string(out.begin(), out.end());
}

TEST(Base64LinesTest, EveryLengthUpToFourKibEqualsWrapLinesOfEncodeBase64) {
    std::mt19937 random(1);
    for (std::size_t length = 0; length <= 4096; ++length) {
        const Bytes input = RandomBytes(length, random);
        ASSERT_EQ(Lines(input), SpecLines(input)) << length;
    }
}

TEST(Base64LinesTest, AllByteValuesAndEdgesOfTheValueRanges) {
    // Every 6-bit value at every position of a group, and the bytes 0 and 255 in long runs.
    Bytes input;
    for (int i = 0; i < 3 * 256; ++i) {
        input.push_back(static_cast<uint8_t>(i % 256));
        input.push_back(static_cast<uint8_t>(255 - i % 256));
    }
    input.insert(input.end(), 57 * 3, 0);
    input.insert(input.end(), 57 * 3, 255);
    for (std::size_t length : {input.size(), input.size() - 1, input.size() - 2}) {
        const Bytes part(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_EQ(Lines(part), SpecLines(part)) << length;
    }
}

#if defined(__x86_64__)
TEST(Base64LinesTest, VectorAndScalarLinesAreTheSame) {
    if (!__builtin_cpu_supports("avx2")) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    EXPECT_TRUE(detail::UsesAvx2Lines());
    std::mt19937 random(2);
    for (std::size_t lines = 0; lines <= 80; ++lines) {
        const Bytes input = RandomBytes(lines * kBase64LineBytes, random);
        Bytes vector(lines * kBase64WrappedLineSize, 0);
        Bytes scalar(lines * kBase64WrappedLineSize, 1);
        detail::EncodeBase64LinesAvx2(input.data(), lines, vector.data());
        detail::EncodeBase64LinesScalar(input.data(), lines, scalar.data());
        ASSERT_EQ(vector, scalar) << lines;
    }
}

// Lines that end on the last byte before an unreadable page, and start on the first byte after
// one: the vector encoder reads nothing outside its input.
TEST(Base64LinesTest, VectorLinesReadNothingOutsideTheirInput) {
    if (!__builtin_cpu_supports("avx2")) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* pages = static_cast<uint8_t*>(
        mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages, page, PROT_NONE), 0);
    ASSERT_EQ(mprotect(pages + 2 * page, page, PROT_NONE), 0);
    uint8_t* readable = pages + page;
    constexpr std::size_t kLines = 3;
    for (std::size_t i = 0; i < page; ++i) {
        readable[i] = static_cast<uint8_t>(i * 7);
    }
    Bytes vector(kLines * kBase64WrappedLineSize), scalar(vector.size());
    for (const uint8_t* input : {readable, readable + page - kLines * kBase64LineBytes}) {
        detail::EncodeBase64LinesAvx2(input, kLines, vector.data());
        detail::EncodeBase64LinesScalar(input, kLines, scalar.data());
        EXPECT_EQ(vector, scalar);
    }
    munmap(pages, 3 * page);
}
#endif

}  // namespace
}  // namespace quillpost

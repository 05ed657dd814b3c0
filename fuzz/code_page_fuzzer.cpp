// Convert between the offered code pages. The input's first line names the two code pages
// ("1251 866"); the rest is the text's bytes. A first line that is not two numbers picks both
// pages from its first two bytes instead, so every pair is easy to reach.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/ansi_text.h"
#include "common/utf8.h"
#include "fuzz/fuzz_check.h"
#include "message/code_page_conversion.h"

using namespace quillpost;
using fuzz::Require;

namespace {

constexpr int32_t kUtf8 = 65001;
constexpr std::array<int32_t, 29> kOffered = {
    866,   874,   1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,
    1258,  10007, 20866, 21866, 28591, 28592, 28593, 28594, 28595, 28596,
    28597, 28598, 28599, 28600, 28601, 28603, 28604, 28605, kUtf8};

bool IsOffered(int32_t codePage) {
    return std::find(kOffered.begin(), kOffered.end(), codePage) != kOffered.end();
}

// The bytes with each byte of a malformed UTF-8 sequence written as U+FFFD.
std::string WithReplacementCharacters(std::string_view bytes) {
    std::string replaced;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        if (NextCodePoint(bytes, i)) {
            replaced.append(bytes.substr(start, i - start));
        } else {
            replaced += "\xEF\xBF\xBD";
        }
    }
    return replaced;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string header = input.substr(0, lineEnd);
    const std::string bytes = lineEnd == std::string::npos ? "" : input.substr(lineEnd + 1);
    int32_t from = 0;
    int32_t to = 0;
    if (std::sscanf(header.c_str(), "%d %d", &from, &to) != 2) {
        from = header.size() > 0 ? kOffered[uint8_t(header[0]) % kOffered.size()] : kUtf8;
        to = header.size() > 1 ? kOffered[uint8_t(header[1]) % kOffered.size()] : kUtf8;
    }
    const std::string source = FromAnsi(bytes);

    const std::string result = ConvertCodePage(source, from, to);
    Require(ToAnsi(result).size() <= 2 * bytes.size(), "the output fits 2n bytes");
    Require(FromAnsi(ToAnsi(result)) == result, "the result is code-page text");
    if (!IsOffered(from) || !IsOffered(to) || bytes.empty()) {
        Require(result.empty(), "an unknown code page or an empty text gives empty text");
        return 0;
    }
    // A code page to itself keeps every byte it defines; windows-1251 leaves only 0x98 undefined.
    if (from == 1251 && to == 1251) {
        std::string expected = bytes;
        std::replace(expected.begin(), expected.end(), '\x98', '0');
        Require(ToAnsi(result) == expected, "windows-1251 to itself keeps every defined byte");
    }
    // iconv reads code page 65001 as the decoder of every other conversion does.
    if (from == kUtf8 && to == kUtf8 && !result.empty()) {
        Require(ToAnsi(result) == WithReplacementCharacters(bytes),
                "UTF-8 to itself replaces exactly the bytes of malformed sequences");
    }
    // Through UTF-8 nothing is lost: the detour gives what the direct way gives.
    if (from != kUtf8 && to != kUtf8) {
        const std::string viaUtf8 = ConvertCodePage(source, from, kUtf8);
        if (!viaUtf8.empty()) {
            Require(ConvertCodePage(viaUtf8, kUtf8, to) == result, "UTF-8 loses nothing");
        }
    }
    return 0;
}

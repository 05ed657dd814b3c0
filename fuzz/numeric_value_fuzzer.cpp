// The number-from-text reader against a model written from its definition (sign, digits, point,
// fraction; blanks skipped wherever they stand), and the rounding to a whole number.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/error_record.h"
#include "common/numeric_value.h"
#include "fuzz/fuzz_check.h"

using namespace quillpost;
using fuzz::Require;

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::string WithoutBlanks(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if (!IsBlank(c)) {
            kept.push_back(c);
        }
    }
    return kept;
}

// The longest start of the blank-free text that is a number, or "" when there is none.
std::string NumberAtStart(const std::string& text) {
    std::size_t end = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    bool digits = false;
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
        digits = true;
    }
    if (end < text.size() && text[end] == '.') {
        for (++end; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
            digits = true;
        }
    }
    return digits ? text.substr(0, end) : std::string();
}

void CheckRounding(double value) {
    try {
        const int32_t whole = RoundToInt32(value, "fuzz");
        Require(std::fabs(whole - value) <= 0.5, "rounds to the nearest whole number");
        if (std::fabs(whole - value) == 0.5) {
            Require(whole % 2 == 0, "a half goes to the even neighbour");
        }
    } catch (const RaisedError& error) {
        Require(error.Record().Number == kOverflowError, "only overflow is raised");
        Require(!(std::nearbyint(value) >= INT32_MIN && std::nearbyint(value) <= INT32_MAX),
                "overflow only outside the 32-bit range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = NumericValue(text);
    Require(!std::isnan(value), "never NaN");
    const std::string compact = WithoutBlanks(text);
    Require(NumericValue(compact) == value, "blanks do not matter wherever they stand");

    const std::string number = NumberAtStart(compact);
    if (number.empty()) {
        Require(value == 0, "a text without a number at its start gives 0");
    } else {
        // strtod reads the locale's decimal point; the fuzzer runs in the "C" locale.
        const double expected = std::strtod(number.c_str(), nullptr);
        const bool underflow = expected != 0 && std::fabs(expected) < DBL_MIN;
        Require(value == expected || (underflow && value == 0), "the number at the start");
    }
    CheckRounding(value);
    return 0;
}

#include "common/numeric_value.h"

#include <charconv>
#include <cmath>
#include <string>

#include "common/error_record.h"

namespace quillpost {

double NumericValue(std::string_view text) {
    std::string number;
    bool negative = false;
    bool seenSign = false;
    bool seenDigit = false;
    bool seenPoint = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') {
            continue;
        }
        if ((c == '+' || c == '-') && !seenSign && number.empty()) {
            seenSign = true;
            negative = c == '-';
        } else if (c >= '0' && c <= '9') {
            number.push_back(c);
            seenDigit = true;
        } else if (c == '.' && !seenPoint) {
            number.push_back(c);
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit) {
        return 0.0;
    }
    // from_chars ignores the locale, whose decimal point may not be ".". Out of range it leaves
    // the value alone: a whole part with a nonzero digit overflowed, anything else underflowed.
    double value = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range) {
        value = number.find_first_of("123456789") < number.find('.') ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

int32_t RoundToInt32(double value, const char* source) {
    const double rounded = std::nearbyint(value);  // the default rounding mode is half to even
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) {
        Raise(kOverflowError, kOverflowText, source);
    }
    return static_cast<int32_t>(rounded);
}

int32_t PositiveWholeNumber(std::string_view text) {
    const double rounded = std::nearbyint(NumericValue(text));
    return rounded >= 1 && rounded <= INT32_MAX ? static_cast<int32_t>(rounded) : 0;
}

}  // namespace quillpost

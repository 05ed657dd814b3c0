#pragma once

#include <cstdint>
#include <string_view>

namespace quillpost {

// The value of the number at the start of a text: an optional sign, digits, an optional decimal
// point and fraction. Blanks, tabs and line feeds are skipped wherever they stand; reading stops at
// the first character that cannot continue the number. "25" and "25abc" give 25; "abc" and "" give
// 0.
double NumericValue(std::string_view text);

// The nearest whole number, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
// Raises the overflow error (6) when the result does not fit a 32-bit signed integer.
int32_t RoundToInt32(double value, const char* source);

// NumericValue of the text rounded like RoundToInt32 when that is from 1 to the largest 32-bit
// signed integer; otherwise 0 (a stored count that is missing, negative or too large).
int32_t PositiveWholeNumber(std::string_view text);

}  // namespace quillpost

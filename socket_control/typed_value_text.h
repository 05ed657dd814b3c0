#pragma once

#include <optional>
#include <string>

#include "common/typed_value.h"

namespace quillpost {

// The value written as text: a text as it is, a number in its shortest decimal form (a currency
// as its amount, a date as its day count), a boolean as "True" or "False", a byte array read in
// the code page, the empty value as "".
std::string TextOf(const TypedValue& value);

// The value as a number when it is one: any numeric type, a boolean (True is -1), or a text that
// is a decimal number as a whole (blanks around it allowed); nullopt otherwise.
std::optional<double> NumberOf(const TypedValue& value);

}  // namespace quillpost

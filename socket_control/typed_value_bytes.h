#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/typed_value.h"

// How the socket control turns typed values into bytes and back: numbers little-endian (a currency
// as its 64-bit amount times 10000, a date as its double), booleans as 16 bits (True FF FF), text
// in the code page without a terminator, byte arrays as they are.
namespace quillpost {

// The bytes SendData sends for the value; types without bytes (empty, object) give none. A byte
// array is moved out, not copied.
Bytes BytesOf(TypedValue&& value);

// The value of type code varType (text when missing) read from the front of the bytes, or nullopt
// when the type code is not one of the convertible ones or a number needs more bytes than given.
std::optional<TypedValue> ValueFromBytes(std::span<const uint8_t> bytes,
                                         std::optional<int32_t> varType);

}  // namespace quillpost

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "common/bytes.h"

namespace quillpost {

// The type codes of typed values, as the socket control's SendData, GetData and PeekData use them.
enum class TypeCode : int32_t {
    Empty = 0,
    Integer = 2,  // 16-bit signed
    Long = 3,     // 32-bit signed
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    Text = 8,
    Object = 9,
    Boolean = 11,
    Byte = 17,
    ByteArray = 8209,
};

// A currency amount kept as the amount times 10000.
struct Currency {
    int64_t Scaled = 0;
    bool operator==(const Currency&) const = default;
};

// A date as days since 30 December 1899, the fraction being the time of day.
struct Date {
    double Days = 0.0;
    bool operator==(const Date&) const = default;
};

// A value that carries one of the types above; Text holds UTF-8.
class TypedValue {
  public:
    using Storage = std::variant<std::monostate, int16_t, int32_t, float, double, Currency, Date,
                                 std::string, bool, uint8_t, Bytes>;

    TypedValue() = default;
    TypedValue(int16_t v) : value_(v) {}
    TypedValue(int32_t v) : value_(v) {}
    TypedValue(float v) : value_(v) {}
    TypedValue(double v) : value_(v) {}
    TypedValue(Currency v) : value_(v) {}
    TypedValue(Date v) : value_(v) {}
    TypedValue(std::string v) : value_(std::move(v)) {}
    TypedValue(const char* v) : value_(std::string(v)) {}
    TypedValue(bool v) : value_(v) {}
    TypedValue(uint8_t v) : value_(v) {}
    TypedValue(Bytes v) : value_(std::move(v)) {}

    TypeCode Type() const;
    const Storage& Value() const& { return value_; }
    // Lets the owner of a value move its contents out, such as a large byte array.
    Storage&& Value() && { return std::move(value_); }

    template <typename T>
    const T& As() const {
        return std::get<T>(value_);
    }

    bool operator==(const TypedValue&) const = default;

  private:
    Storage value_;
};

}  // namespace quillpost

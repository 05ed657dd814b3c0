/*
 * Converts typed values to the bytes that go on the wire and builds typed values from received
 * bytes. Both directions switch on the type code and copy numbers through memory unchanged, so a
 * type added to one switch needs its counterpart in the other. Text passes through the code page
 * conversion instead.
 */
#include "socket_control/typed_value_bytes.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "common/ansi_text.h"

namespace quillpost {
namespace {

// The memcpy calls below swap no bytes, so a big-endian build has to fail here rather than send
// reversed numbers.
static_assert(std::endian::native == std::endian::little, "the wire form is the memory form");

// The length is the size of T, so callers must pass the exact wire type: an int32_t of 258 gives
// 02 01 00 00.
template <typename T>
Bytes RawBytes(T number) {
    Bytes bytes(sizeof number);
    std::memcpy(bytes.data(), &number, sizeof number);
    return bytes;
}

// The number in the first sizeof(T) bytes, made into a typed value by `make`.
template <typename T, typename Make>
std::optional<TypedValue> ReadNumber(std::span<const uint8_t> bytes, Make make) {
    // Bytes beyond the number are ignored; with too few, nothing is read. Three bytes give no
    // Long, five give one from the first four.
    if (bytes.size() < sizeof(T)) {
        return std::nullopt;
    }
    T number;
    // Copying avoids reading through a pointer that may not be aligned for T.
    std::memcpy(&number, bytes.data(), sizeof number);
    return TypedValue(make(number));
}

template <typename T>
std::optional<TypedValue> ReadNumber(std::span<const uint8_t> bytes) {
    return ReadNumber<T>(bytes, [](T number) { return number; });
}

}  // namespace

Bytes BytesOf(TypedValue&& value) {
    const auto& storage = value.Value();
    switch (value.Type()) {
        case TypeCode::Integer:
            return RawBytes(std::get<int16_t>(storage));
        case TypeCode::Long:
            return RawBytes(std::get<int32_t>(storage));
        case TypeCode::Single:
            return RawBytes(std::get<float>(storage));
        case TypeCode::Double:
            return RawBytes(std::get<double>(storage));
        case TypeCode::Currency:
            // The scaled integer is sent as it is, so 1.5 goes out as 15000 in eight bytes.
            return RawBytes(std::get<Currency>(storage).Scaled);
        case TypeCode::Date:
            return RawBytes(std::get<Date>(storage).Days);
        case TypeCode::Text: {
            Bytes bytes;
            AppendAnsi(bytes, std::get<std::string>(storage));
            return bytes;
        }
        case TypeCode::Boolean:
            // The cast fixes the width at two bytes; without it the int result would give four.
            return RawBytes(static_cast<int16_t>(std::get<bool>(storage) ? -1 : 0));
        case TypeCode::Byte:
            return Bytes{std::get<uint8_t>(storage)};
        case TypeCode::ByteArray:
            // Goes through value again because storage is a const reference and could only be
            // copied from.
            return std::get<Bytes>(std::move(value).Value());
        default:
            return {};
    }
}

std::optional<TypedValue> ValueFromBytes(std::span<const uint8_t> bytes,
                                         std::optional<int32_t> varType) {
    // Shared by a missing type code and an explicit Text. It takes the whole span, so no length is
    // too short.
    auto text = [&] {
        return TypedValue(
            FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    };
    if (!varType) {
        return text();
    }
    switch (static_cast<TypeCode>(*varType)) {
        case TypeCode::ByteArray:
            return TypedValue(Bytes(bytes.begin(), bytes.end()));
        case TypeCode::Boolean:
            // Any nonzero value reads as True, so 01 00 does as well as the FF FF that BytesOf
            // writes.
            return ReadNumber<int16_t>(bytes, [](int16_t raw) { return raw != 0; });
        case TypeCode::Byte:
            return ReadNumber<uint8_t>(bytes);
        case TypeCode::Currency:
            return ReadNumber<int64_t>(bytes, [](int64_t scaled) { return Currency{scaled}; });
        case TypeCode::Date:
            return ReadNumber<double>(bytes, [](double days) { return Date{days}; });
        case TypeCode::Double:
            return ReadNumber<double>(bytes);
        case TypeCode::Integer:
            return ReadNumber<int16_t>(bytes);
        case TypeCode::Long:
            return ReadNumber<int32_t>(bytes);
        case TypeCode::Single:
            return ReadNumber<float>(bytes);
        case TypeCode::Text:
            return text();
        default:
            return std::nullopt;
    }
}

}  // namespace quillpost

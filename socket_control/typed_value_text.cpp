/*
 * Writes typed values as text and reads them as numbers, for callers that accept a value of any
 * type. Each function switches on the type code; types without a case give an empty text or
 * nullopt instead of an error. Number formatting and parsing use the charconv functions, so the
 * decimal separator is a point whatever the locale.
 */
#include "socket_control/typed_value_text.h"

#include <charconv>
#include <string_view>

#include "common/ansi_text.h"

namespace quillpost {
namespace {

// Without a precision to_chars writes the fewest digits that read back as the same double. The
// longest such text has 24 characters, so the buffer suffices and the error code is not checked.
std::string ShortestText(double number) {
    char text[32];
    auto end = std::to_chars(std::begin(text), std::end(text), number).ptr;
    return std::string(text, end);
}

std::optional<double> ParseWholeNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars accepts a minus but no leading plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double number = 0;
    // The fixed format takes no exponent: for 1e5 parsing stops at the e, and the check below
    // rejects the rest.
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
    // The end must be reached, so "12 34" and "1,5" are refused; a number out of range for a
    // double comes back as an error and is refused too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::string TextOf(const TypedValue& value) {
    const auto& storage = value.Value();
    switch (value.Type()) {
        case TypeCode::Integer:
            return std::to_string(std::get<int16_t>(storage));
        case TypeCode::Long:
            return std::to_string(std::get<int32_t>(storage));
        case TypeCode::Byte:
            // to_string promotes the byte to int, so 65 is written as "65" and not as a character.
            return std::to_string(std::get<uint8_t>(storage));
        case TypeCode::Single:
            return ShortestText(std::get<float>(storage));
        case TypeCode::Double:
            return ShortestText(std::get<double>(storage));
        case TypeCode::Currency:
            // The stored integer counts ten-thousandths: 12345 becomes 1.2345.
            return ShortestText(static_cast<double>(std::get<Currency>(storage).Scaled) / 10000);
        case TypeCode::Date:
            return ShortestText(std::get<Date>(storage).Days);
        case TypeCode::Text:
            return std::get<std::string>(storage);
        case TypeCode::Boolean:
            return std::get<bool>(storage) ? "True" : "False";
        case TypeCode::ByteArray: {
            const auto& bytes = std::get<Bytes>(storage);
            return FromAnsi(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        default:
            return {};
    }
}

std::optional<double> NumberOf(const TypedValue& value) {
    switch (value.Type()) {
        case TypeCode::Integer:
            return value.As<int16_t>();
        case TypeCode::Long:
            return value.As<int32_t>();
        case TypeCode::Byte:
            return value.As<uint8_t>();
        case TypeCode::Single:
            return value.As<float>();
        case TypeCode::Double:
            return value.As<double>();
        case TypeCode::Currency:
            return static_cast<double>(value.As<Currency>().Scaled) / 10000;
        case TypeCode::Boolean:
            return value.As<bool>() ? -1.0 : 0.0;
        case TypeCode::Text:
            return ParseWholeNumber(value.As<std::string>());
        // Dates and byte arrays end here, although TextOf can write both.
        default:
            return std::nullopt;
    }
}

}  // namespace quillpost

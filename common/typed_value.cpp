#include "common/typed_value.h"

namespace quillpost {

TypeCode TypedValue::Type() const {
    // In the order of Storage's alternatives.
    static constexpr TypeCode kCodes[] = {
        TypeCode::Empty,   TypeCode::Integer,  TypeCode::Long,      TypeCode::Single,
        TypeCode::Double,  TypeCode::Currency, TypeCode::Date,      TypeCode::Text,
        TypeCode::Boolean, TypeCode::Byte,     TypeCode::ByteArray,
    };
    static_assert(std::size(kCodes) == std::variant_size_v<Storage>);
    return kCodes[value_.index()];
}

}  // namespace quillpost

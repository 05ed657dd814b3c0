#include "common/typed_value.h"

#include <gtest/gtest.h>

namespace quillpost {
namespace {

TEST(TypedValueTest, CarriesItsTypeCode) {
    EXPECT_EQ(TypedValue().Type(), TypeCode::Empty);
    EXPECT_EQ(TypedValue(int16_t{1}).Type(), TypeCode::Integer);
    EXPECT_EQ(TypedValue(int32_t{1}).Type(), TypeCode::Long);
    EXPECT_EQ(TypedValue(1.0f).Type(), TypeCode::Single);
    EXPECT_EQ(TypedValue(1.0).Type(), TypeCode::Double);
    EXPECT_EQ(TypedValue(Currency{10000}).Type(), TypeCode::Currency);
    EXPECT_EQ(TypedValue(Date{1.5}).Type(), TypeCode::Date);
    EXPECT_EQ(TypedValue("text").Type(), TypeCode::Text);
    EXPECT_EQ(TypedValue(true).Type(), TypeCode::Boolean);
    EXPECT_EQ(TypedValue(uint8_t{65}).Type(), TypeCode::Byte);
    EXPECT_EQ(TypedValue(Bytes{1, 2}).Type(), TypeCode::ByteArray);
}

}  // namespace
}  // namespace quillpost

#include "common/numeric_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_record.h"

namespace quillpost {
namespace {

TEST(NumericValueTest, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"25", 25},       {"25abc", 25},  {"587 port", 587}, {"abc", 0}, {"", 0},
        {"  1 2 3", 123}, {"\t\n42", 42}, {"-7", -7},        {"+8", 8},  {"- 5", -5},
        {"3.75", 3.75},   {"1.2.3", 1.2}, {".5", 0.5},       {"-", 0},   {"+-1", 0},
        {"12e3", 12},     {"\r25", 0},  // a carriage return is not skipped
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(NumericValueTest, NumbersBeyondADoubleKeepTheirSize) {
    EXPECT_EQ(NumericValue("1" + std::string(400, '0')), HUGE_VAL);
    EXPECT_EQ(NumericValue("-1" + std::string(400, '0') + ".5"), -HUGE_VAL);
    EXPECT_EQ(NumericValue("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_THROW(RoundToInt32(NumericValue("9" + std::string(400, '9')), "Caller"), RaisedError);
}

TEST(NumericValueTest, RoundsHalfToEven) {
    struct Case {
        double value;
        int32_t rounded;
    };
    const Case cases[] = {{2.5, 2},    {3.5, 4},    {-2.5, -2},
                          {2.4999, 2}, {2.5001, 3}, {0.5, 0},
                          {1.5, 2},    {-1.5, -2},  {2147483647.0, 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoundToInt32(c.value, "test"), c.rounded) << c.value;
    }
}

TEST(NumericValueTest, RoundingOutOfRangeRaisesOverflow) {
    for (double value : {2147483648.0, -2147483649.0, 1e300}) {
        try {
            RoundToInt32(value, "Caller");
            ADD_FAILURE() << value;
        } catch (const RaisedError& e) {
            EXPECT_EQ(e.Record(), (ErrorRecord{6, "Overflow", "Caller"}));
        }
    }
}

TEST(NumericValueTest, PositiveWholeNumberIsZeroOutsideItsRange) {
    const struct {
        const char* text;
        int32_t number;
    } cases[] = {{"30", 30},       {"30 s", 30}, {"1.5", 2},
                 {"0.5", 0},       {"0", 0},     {"-5", 0},
                 {"", 0},          {"abc", 0},   {"2147483647", 2147483647},
                 {"2147483648", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PositiveWholeNumber(c.text), c.number) << c.text;
    }
}

}  // namespace
}  // namespace quillpost

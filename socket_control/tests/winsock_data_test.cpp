#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "socket_control/tests/connected_control.h"

namespace quillpost {
namespace {

using testing::ConnectedControl;

const std::string kWaiting = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A";

template <typename T>
T FromWaiting() {
    T value;
    std::memcpy(&value, kWaiting.data(), sizeof value);
    return value;
}

struct ReadCase {
    const char* name;
    bool take;
    std::optional<int32_t> varType;
    std::optional<int32_t> maxLen;
    std::optional<TypedValue> expected;  // nullopt: the variable keeps its value
    int32_t bytesLeft;
};

using WinsockData = ConnectedControl;

TEST_F(WinsockData, GetDataAndPeekDataByTypeAndLength) {
    const ReadCase cases[] = {
        {"all as text", true, {}, {}, kWaiting, 0},
        {"text, 4 of 10", true, 8, 4, kWaiting.substr(0, 4), 6},
        {"text, more than waits", true, 8, 20, kWaiting, 0},
        {"text, length 0 means all", true, 8, 0, kWaiting, 0},
        {"text, negative length means all", true, 8, -1, kWaiting, 0},
        {"long takes every byte read", true, 3, {}, FromWaiting<int32_t>(), 0},
        {"long with its own size", true, 3, 4, FromWaiting<int32_t>(), 6},
        {"integer", true, 2, 2, FromWaiting<int16_t>(), 8},
        {"single", true, 4, 4, FromWaiting<float>(), 6},
        {"double", true, 5, 8, FromWaiting<double>(), 2},
        {"currency", true, 6, 8, Currency{FromWaiting<int64_t>()}, 2},
        {"date", true, 7, 8, Date{FromWaiting<double>()}, 2},
        {"boolean", true, 11, 2, true, 8},
        {"byte", true, 17, 1, uint8_t{1}, 9},
        {"byte array", true, 8209, 3, Bytes{1, 2, 3}, 7},
        {"object type takes the bytes only", true, 9, {}, std::nullopt, 0},
        {"long from too few bytes", true, 3, 2, std::nullopt, 8},
        {"peek text", false, 8, 4, kWaiting.substr(0, 4), 10},
        {"peek long", false, 3, {}, FromWaiting<int32_t>(), 10},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TypedValue drain;
        control_.GetData(drain);
        ASSERT_EQ(control_.BytesReceived(), 0);
        Deliver(kWaiting);

        TypedValue value = std::string("unchanged");
        if (c.take) {
            control_.GetData(value, c.varType, c.maxLen);
        } else {
            control_.PeekData(value, c.varType, c.maxLen);
        }
        EXPECT_EQ(value, c.expected.value_or(std::string("unchanged")));
        EXPECT_EQ(control_.BytesReceived(), c.bytesLeft);
    }
}

TEST_F(WinsockData, GetDataOnEmptyBufferLeavesVariableAndCountAlone) {
    TypedValue value = int32_t{42};
    control_.GetData(value, 8);
    control_.PeekData(value);
    EXPECT_EQ(value, TypedValue(int32_t{42}));
    EXPECT_EQ(control_.BytesReceived(), 0);
}

TEST_F(WinsockData, SendDataPutsEachTypeOnTheWire) {
    struct Case {
        TypedValue value;
        std::string wire;
    };
    const Case cases[] = {
        {int16_t{-2}, "\xFE\xFF"},
        {int32_t{1}, std::string("\x01\0\0\0", 4)},
        {1.0f, std::string("\0\0\x80\x3F", 4)},
        {1.0, std::string("\0\0\0\0\0\0\xF0\x3F", 8)},
        {Currency{12345}, std::string("\x39\x30\0\0\0\0\0\0", 8)},
        {Date{2.5}, std::string("\0\0\0\0\0\0\x04\x40", 8)},
        {std::string("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {std::string(), ""},
        {true, "\xFF\xFF"},
        {false, std::string("\0\0", 2)},
        {uint8_t{65}, "A"},
        {Bytes{0, 1, 2, 255}, std::string("\0\x01\x02\xFF", 4)},
        {TypedValue(), ""},
    };
    std::string expected;
    for (const Case& c : cases) {
        control_.SendData(c.value);
        EXPECT_EQ(log_.Lines().back(), "SendProgress " + std::to_string(c.wire.size()) + " 0");
        expected += c.wire;
    }
    EXPECT_EQ(peer_->Receive(expected.size()), expected);
    ASSERT_TRUE(testing::Pump([&] { return log_.Count("SendComplete") > 0; }));
}

}  // namespace
}  // namespace quillpost

#include "socket_control/send_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillpost {
namespace {

// Sending in uneven pieces gives back the memory of what went out; what is still unsent must
// stay intact, up to its first byte.
TEST(SendBufferTest, UnsentBytesStayIntactWhileSentMemoryIsGivenBack) {
    constexpr std::size_t kSize = (5 << 20) + 12345;
    Bytes bytes(kSize);
    for (std::size_t i = 0; i < kSize; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    }
    const Bytes original = bytes;
    SendBuffer buffer;
    buffer.Replace(std::move(bytes));

    std::size_t sent = 0;
    for (std::size_t piece : {1u, 4095u, 1u << 20, 3u, (1u << 20) + 4097u, 777777u}) {
        buffer.Consume(piece);
        sent += piece;
        const std::span<const uint8_t> unsent = buffer.Unsent();
        ASSERT_EQ(unsent.size(), kSize - sent);
        EXPECT_TRUE(std::equal(unsent.begin(), unsent.end(), original.begin() + sent)) << sent;
    }
    EXPECT_FALSE(buffer.Empty());
    buffer.Consume(kSize - sent);
    EXPECT_TRUE(buffer.Empty());
    EXPECT_TRUE(buffer.Unsent().empty());
}

TEST(SendBufferTest, ReplaceAndClearDropWhatWaits) {
    SendBuffer buffer;
    EXPECT_TRUE(buffer.Empty());
    buffer.Replace(Bytes{1, 2, 3});
    buffer.Consume(1);
    buffer.Replace(Bytes{9});
    ASSERT_EQ(buffer.Unsent().size(), 1u);
    EXPECT_EQ(buffer.Unsent()[0], 9);
    buffer.Clear();
    EXPECT_TRUE(buffer.Empty());
}

}  // namespace
}  // namespace quillpost

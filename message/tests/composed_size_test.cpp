// The size rule: the limit, its text, and the composer refusing a message over it from the files'
// sizes alone (sparse files of many gigabytes, never read).
#include "message/composed_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "message/available_memory.h"
#include "message/message_composer.h"
#include "message/message_error.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB << 10;
constexpr std::uint64_t kGiB = kMiB << 10;

TEST(ComposedSizeTest, SizesAreWrittenInTheirLargestUnitWithOneDecimal) {
    const struct {
        std::uint64_t bytes;
        bool roundDown;
        std::string text;
    } cases[] = {
        {0, false, "0 байт"},
        {1023, false, "1023 байт"},
        {kKiB, false, "1,0 КБ"},
        {kKiB + 1, false, "1,1 КБ"},
        {kKiB + 1, true, "1,0 КБ"},
        {3 * kMiB / 2, false, "1,5 МБ"},
        {2 * kGiB, true, "2,0 ГБ"},
        {2 * kGiB + 1, false, "2,1 ГБ"},
        {29386618342, false, "27,4 ГБ"},
        {UINT64_MAX, true, "17179869183,9 ГБ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SizeText(c.bytes, c.roundDown), c.text) << c.bytes;
    }
}

TEST(ComposedSizeTest, OnlyAMessageOverTheLimitIsRefusedAndTheTextNamesBoth) {
    EXPECT_EQ(OversizeText(kLargestMessage, kLargestMessage), std::nullopt);
    EXPECT_EQ(OversizeText(0, 0), std::nullopt);
    EXPECT_EQ(OversizeText(kLargestMessage + 1, kLargestMessage),
              "Письмо слишком большое: 2,1 ГБ, допускается не больше 2,0 ГБ.");
    EXPECT_EQ(OversizeText(3 * kMiB, 3 * kMiB - 1),
              "Письмо слишком большое: 3,0 МБ, допускается не больше 2,9 МБ.");
}

TEST(ComposedSizeTest, TheLimitIsTheFixedLargestOrTheMemoryTheMachineCanGive) {
    const std::optional<std::uint64_t> available = AvailableMemory();
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0u);
    const std::uint64_t limit = ComposedSizeLimit();
    EXPECT_LE(limit, kLargestMessage);
    // The memory may change between the two looks; the limit follows it within a margin.
    EXPECT_TRUE(limit == kLargestMessage || limit <= *available + 256 * kMiB) << limit;
}

// Base64 lines make 78 bytes of every 57: 20 GiB become 27.4 GiB, 5 GiB 6.9 GiB.
TEST(ComposedSizeTest, SparseAttachmentsOfGigabytesAreRefusedBeforeAnythingIsRead) {
    const struct {
        std::uint64_t size;
        std::string shown;
    } cases[] = {
        {20 * kGiB, "27,4 ГБ"},
        {5 * kGiB, "6,9 ГБ"},
    };
    const testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.Write("huge.bin", "");
        std::filesystem::resize_file(path, c.size);
        try {
            ComposeMessage("Имя", "from@example.org", "", {"to@example.org"}, "Тема", "Текст", 3,
                           {path});
            ADD_FAILURE() << "composed " << c.size;
        } catch (const MessageError& error) {
            const std::string text = error.what();
            EXPECT_TRUE(
                text.starts_with("Письмо слишком большое: " + c.shown + ", допускается не больше "))
                << text;
        }
    }
}

}  // namespace
}  // namespace quillpost

#include "message/parallel_attachment_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "message/attachment_error.h"
#include "message/base64.h"
#include "message/base64_helpers.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

constexpr std::size_t kBlock = kBase64FileBlockSize;

class ParallelAttachmentEncoderTest : public ::testing::Test {
  protected:
    std::string WriteRandomFile(const std::string& name, std::size_t size) {
        std::string content(size, '\0');
        for (char& byte : content) {
            byte = static_cast<char>(random_());
        }
        return folder_.Write(name, content);
    }

    // A head, then each file's lines after a separator, then an end, made on `threads` threads.
    static std::string Compose(const std::vector<std::string>& paths, std::size_t threads) {
        std::vector<AttachmentFile> files;
        for (const std::string& path : paths) {
            files.emplace_back(path);
        }
        Bytes message = {'h', 'e', 'a', 'd'};
        ParallelAttachmentEncoder encoder;
        for (const AttachmentFile& file : files) {
            message.push_back('|');
            encoder.Reserve(message, file);
        }
        message.push_back('$');
        encoder.EncodeInto(message, threads);
        return std::string(message.begin(), message.end());
    }

    // The same made with the codec's single-threaded scalar routines.
    static std::string Expected(const std::vector<std::string>& paths) {
        std::string expected = "head";
        for (const std::string& path : paths) {
            expected += "|" + WrapLines(EncodeFileBase64(path));
        }
        return expected + "$";
    }

    std::mt19937 random_{3};
    testing::TemporaryFolder folder_;
};

// Sizes around every block edge up to one block past the largest thread count, so that each
// thread ends on, before and after a block edge and a line edge, and the last line is short,
// full with padding (55, 56 bytes) or whole.
TEST_F(ParallelAttachmentEncoderTest, EveryThreadCountGivesTheSingleThreadedScalarBytes) {
    std::vector<std::size_t> sizes = {0, 1, 2, 3, 55, 56, 57, 58, 114};
    for (std::size_t blocks = 1; blocks <= ParallelAttachmentEncoder::kMaxThreads + 1; ++blocks) {
        for (long delta : {-57, -1, 0, 1, 56}) {
            sizes.push_back(static_cast<std::size_t>(static_cast<long>(blocks * kBlock) + delta));
        }
    }
    for (std::size_t size : sizes) {
        const std::string path = WriteRandomFile("file.bin", size);
        const std::string expected = Expected({path});
        for (std::size_t threads :
             {std::size_t{1}, std::size_t{3}, ParallelAttachmentEncoder::kMaxThreads}) {
            ASSERT_EQ(Compose({path}, threads), expected)
                << size << " bytes on " << threads << " threads";
        }
    }
}

TEST_F(ParallelAttachmentEncoderTest, SeveralFilesKeepTheirOrderAndPlaces) {
    const std::vector<std::string> paths = {
        WriteRandomFile("a.bin", 3 * kBlock + 10), WriteRandomFile("empty.bin", 0),
        WriteRandomFile("b.bin", 56), WriteRandomFile("c.bin", 2 * kBlock)};
    const std::string expected = Expected(paths);
    for (std::size_t threads = 1; threads <= 5; ++threads) {
        ASSERT_EQ(Compose(paths, threads), expected) << threads << " threads";
    }
}

TEST_F(ParallelAttachmentEncoderTest, AFileThatShrankIsAnErrorNamingIt) {
    const std::string path = WriteRandomFile("shrinking.bin", 4 * kBlock);
    const AttachmentFile file(path);
    folder_.Write("shrinking.bin", "short now");
    Bytes message;
    ParallelAttachmentEncoder encoder;
    encoder.Reserve(message, file);
    for (std::size_t threads : {1, 4}) {
        try {
            encoder.EncodeInto(message, threads);
            ADD_FAILURE() << "no error on " << threads << " threads";
        } catch (const AttachmentError& error) {
            EXPECT_EQ(error.Path(), path);
        }
    }
}

TEST(ParallelAttachmentEncoderThreadsTest, SmallMessagesStayOnOneThreadAndLargeOnesAreBounded) {
    EXPECT_EQ(ParallelAttachmentEncoder::ThreadsFor(0), 1u);
    EXPECT_EQ(ParallelAttachmentEncoder::ThreadsFor(1 << 20), 1u);
    EXPECT_LE(ParallelAttachmentEncoder::ThreadsFor(std::size_t{1} << 40),
              ParallelAttachmentEncoder::kMaxThreads);
    EXPECT_GE(ParallelAttachmentEncoder::ThreadsFor(std::size_t{1} << 40), 1u);
}

}  // namespace
}  // namespace quillpost

#include "message/base64.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "message/attachment_error.h"
#include "message/base64_helpers.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string ToText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Bytes of every value in a sequence that does not repeat with a period of 3 or 4.
Bytes Pattern(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
    }
    return bytes;
}

TEST(Base64Test, TablesHoldTheAlphabetAndItsValues) {
    EXPECT_EQ(std::string(Base64Alphabet.begin(), Base64Alphabet.end()),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    ASSERT_EQ(Base64Values.size(), 234u);
    for (int value = 0; value < 64; ++value) {
        EXPECT_EQ(Base64Values[Base64Alphabet[value]], value);
    }
    EXPECT_EQ(Base64Values['='], 64);
    int nonBase64 = 0;
    for (uint8_t value : Base64Values) {
        nonBase64 += value == 255 ? 1 : 0;
    }
    EXPECT_EQ(nonBase64, 234 - 65);
}

TEST(Base64Test, EncodesAndDecodesTheRfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(ToText(EncodeBase64(ToBytes(plain))), encoded) << plain;
        EXPECT_EQ(ToText(DecodeBase64(ToBytes(encoded))), plain) << encoded;
    }
}

TEST(Base64Test, RoundTripsEveryLengthUpTo300) {
    for (std::size_t length = 0; length <= 300; ++length) {
        const Bytes input = Pattern(length);
        const Bytes encoded = EncodeBase64(input);
        ASSERT_EQ(encoded.size(), EncodedBase64Length(length));
        EXPECT_EQ(DecodeBase64(encoded), input) << length;
    }
}

TEST(Base64Test, EncodesHighBytesWithoutSignErrors) {
    Bytes high;
    for (int b = 128; b < 256; ++b) {
        high.push_back(static_cast<uint8_t>(b));
    }
    EXPECT_EQ(ToText(EncodeBase64(Bytes{0xFF, 0xFF, 0xFF})), "////");
    EXPECT_EQ(ToText(EncodeBase64(Bytes{0x80})), "gA==");
    EXPECT_EQ(ToText(EncodeBase64(Bytes{0xFB, 0xEF})), "++8=");
    EXPECT_EQ(DecodeBase64(EncodeBase64(high)), high);
}

// Base64Values ends at code 233; reading it for the codes above was an out-of-table read.
TEST(Base64Test, RegressionCodesAbove233DecodeAsNonBase64Characters) {
    for (int code = 234; code < 256; ++code) {
        const auto c = static_cast<uint8_t>(code);
        EXPECT_EQ(DecodeBase64(Bytes{c, c, c, c}), (Bytes{0xFF, 0xFF, 0xFF})) << code;
        EXPECT_EQ(DecodeBase64(Bytes{'Q', 'U', c, 'B'}), DecodeBase64(ToBytes("QU!B"))) << code;
    }
}

// A padding count taken from an incomplete last group used to let the groups write past it.
TEST(Base64Test, RegressionMalformedLengthsStayInsideTheOutput) {
    const std::pair<std::string, Bytes> cases[] = {
        {"=", {}},          {"==", {}},
        {"QQ", {}},         {"QUFB=", {'A', 'A'}},
        {"QUFBQ==", {'A'}}, {"QQ==QUFB", {'A', 0, 0, 0, 0, 0}},  // "=" inside ends the decoding
    };
    for (const auto& [codes, decoded] : cases) {
        EXPECT_EQ(DecodeBase64(ToBytes(codes)), decoded) << codes;
    }
}

TEST(Base64Test, StringToBytesUsesWindows1251) {
    EXPECT_EQ(StringToBytes("Тема 1"), (Bytes{0xD2, 0xE5, 0xEC, 0xE0, ' ', '1'}));
    EXPECT_EQ(StringToBytes(""), Bytes{});
}

class Base64FileTest : public ::testing::Test {
  protected:
    testing::TemporaryFolder folder_;
};

TEST_F(Base64FileTest, EncodesTheWholeFileInOneLine) {
    const Bytes content = Pattern(kBase64FileBlockSize + 100);
    const std::string path = folder_.Write(
        "big.bin", std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
    EXPECT_EQ(EncodeFileBase64(path), ToText(EncodeBase64(content)));
    EXPECT_EQ(EncodeFileBase64(folder_.Write("empty.bin", "")), "");
}

TEST_F(Base64FileTest, UnreadableFileIsAnErrorNamingItAndIsNotCreated) {
    const std::string missing = folder_.PathOf("missing.bin");
    const std::string pipe = folder_.PathOf("pipe");  // would block a read for ever
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {missing, folder_.PathOf(""), pipe}) {
        try {
            EncodeFileBase64(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const AttachmentError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_EQ(std::string(error.what()), "Не удалось прочитать файл вложения: " + path);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace quillpost

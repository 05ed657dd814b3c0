#include <gtest/gtest.h>

#include "mail_sender/smtp_capabilities.h"

namespace quillpost {
namespace {

struct Case {
    const char* Reply;
    bool StartTls;
    bool AuthPlain;
    bool AuthLogin;
    std::optional<uint64_t> SizeLimit;
    bool SmtpUtf8 = false;
};

class Capabilities : public ::testing::TestWithParam<Case> {};

TEST_P(Capabilities, AreReadFromTheExtensionLines) {
    const Case& c = GetParam();
    const SmtpCapabilities capabilities = ParseCapabilities(c.Reply);
    EXPECT_EQ(capabilities.StartTls, c.StartTls);
    EXPECT_EQ(capabilities.AuthPlain, c.AuthPlain);
    EXPECT_EQ(capabilities.AuthLogin, c.AuthLogin);
    EXPECT_EQ(capabilities.SizeLimit, c.SizeLimit);
    EXPECT_EQ(capabilities.SmtpUtf8, c.SmtpUtf8);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Capabilities,
    ::testing::Values(
        Case{"250 mail.example\r\n", false, false, false, std::nullopt},
        Case{"250-mail.example\r\n250-SIZE 1000\r\n250-AUTH LOGIN PLAIN\r\n250 STARTTLS\r\n", true,
             true, true, 1000},
        Case{"250-mail.example\r\n250-starttls\r\n250 auth plain\r\n", true, true, false,
             std::nullopt},
        // The first line is the server's name and greeting, whatever words it holds.
        Case{"250-STARTTLS AUTH PLAIN\r\n250 8BITMIME\r\n", false, false, false, std::nullopt},
        Case{"250-mail.example\r\n250-SIZE 0\r\n250 AUTH CRAM-MD5 LOGIN\r\n", false, false, true,
             std::nullopt},
        Case{"250-mail.example\r\n250-SIZE 12x\r\n250-STARTTLSX\r\n250 AUTHPLAIN\r\n", false, false,
             false, std::nullopt},
        Case{"250-mail.example\n250 SIZE\n", false, false, false, std::nullopt},
        Case{"250-mail.example\r\n250-smtputf8\r\n250 8BITMIME\r\n", false, false, false,
             std::nullopt, true},
        Case{"250-mail.example SMTPUTF8\r\n250 SMTPUTF8X\r\n", false, false, false, std::nullopt,
             false}));

// What the envelope is written for: PIPELINING (RFC 2920), 8BITMIME (RFC 6152) and SIZE with or
// without a limit (RFC 1870).
TEST(CapabilitiesTest, EnvelopeExtensionsAreRead) {
    const SmtpCapabilities all =
        ParseCapabilities("250-mail.example\r\n250-pipelining\r\n250-8BITMIME\r\n250 SIZE\r\n");
    EXPECT_TRUE(all.Pipelining);
    EXPECT_TRUE(all.EightBitMime);
    EXPECT_TRUE(all.Size);
    EXPECT_EQ(all.SizeLimit, std::nullopt);
    const SmtpCapabilities none =
        ParseCapabilities("250-mail.example PIPELINING 8BITMIME\r\n250 PIPELININGX\r\n");
    EXPECT_FALSE(none.Pipelining);
    EXPECT_FALSE(none.EightBitMime);
    EXPECT_FALSE(none.Size);
    EXPECT_TRUE(ParseCapabilities("250-a\r\n250 SIZE 0\r\n").Size);
}

}  // namespace
}  // namespace quillpost

/*
 * Gives whole EHLO replies to ParseCapabilities and compares the four fields it returns with those
 * of the row. The rows fix how extension lines are read: names match in either case but only as
 * whole words, so STARTTLSX and AUTHPLAIN switch nothing on, and AUTH may list its mechanisms in
 * different orders.
 */
#include <gtest/gtest.h>

#include "mail_sender/smtp_capabilities.h"

namespace quillpost {
namespace {

struct Case {
    const char* Reply;
    bool StartTls;
    bool AuthPlain;
    bool AuthLogin;
    // Empty when the reply gives no usable limit: a missing SIZE line, a bare SIZE, SIZE 0 and the
    // malformed 12x all end as nullopt, while SIZE 1000 gives 1000.
    std::optional<uint64_t> SizeLimit;
};

class Capabilities : public ::testing::TestWithParam<Case> {};

TEST_P(Capabilities, AreReadFromTheExtensionLines) {
    const Case& c = GetParam();
    const SmtpCapabilities capabilities = ParseCapabilities(c.Reply);
    EXPECT_EQ(capabilities.StartTls, c.StartTls);
    EXPECT_EQ(capabilities.AuthPlain, c.AuthPlain);
    EXPECT_EQ(capabilities.AuthLogin, c.AuthLogin);
    EXPECT_EQ(capabilities.SizeLimit, c.SizeLimit);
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
        Case{"250-mail.example\n250 SIZE\n", false, false, false, std::nullopt}));

}  // namespace
}  // namespace quillpost

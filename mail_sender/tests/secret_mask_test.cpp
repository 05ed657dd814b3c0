#include "mail_sender/secret_mask.h"

#include <gtest/gtest.h>

namespace quillpost {
namespace {

TEST(SecretMaskTest, MasksTheSecretOnlyAsAWholeWord) {
    const struct {
        const char* reply;
        const char* secret;
        const char* masked;
    } cases[] = {
        {"535 5.7.8 Authentication failed\r\n", "5", "535 5.7.8 Authentication failed\r\n"},
        {"535 5 tries left\r\n", "5", "535 *** tries left\r\n"},
        {"535 secret is wrong\r\n", "secret", "535 *** is wrong\r\n"},
        {"535 'secret', (secret) secret\r\n", "secret", "535 '***', (***) ***\r\n"},
        {"535 secrets and mysecret stay\r\n", "secret", "535 secrets and mysecret stay\r\n"},
        {"535 535 is the password\r\n", "535", "535 *** is the password\r\n"},
        {"535-secret\r\n535 secret\r\n", "secret", "535-***\r\n535 ***\r\n"},
        {"535 c2VjcmV0 echoed\r\n", "c2VjcmV0", "535 *** echoed\r\n"},
        {"535 two words here\r\n", "two words", "535 *** here\r\n"},
        {"535 пароль: тайна\r\n", "тайна", "535 пароль: ***\r\n"},
        {"535 secret", "secret", "535 ***"},
        {"535 anything\r\n", "", "535 anything\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskSecret(c.reply, c.secret), c.masked) << c.reply << " / " << c.secret;
    }
}

}  // namespace
}  // namespace quillpost

#include "mail_sender/secret_mask.h"

#include <gtest/gtest.h>

namespace quillpost {
namespace {

TEST(SecretMaskTest, MasksThePasswordWhereverItStands) {
    const struct {
        const char* reply;
        const char* secret;
        const char* masked;
    } cases[] = {
        {"535 5.7.8 Authentication failed\r\n", "5", "535 ***.7.8 Authentication failed\r\n"},
        {"535 5 tries left\r\n", "5", "535 *** tries left\r\n"},
        {"535 secret is wrong\r\n", "secret", "535 *** is wrong\r\n"},
        {"535 'secret', (secret) secret\r\n", "secret", "535 '***', (***) ***\r\n"},
        {"535 secrets and mysecret stay\r\n", "secret", "535 ***s and my*** stay\r\n"},
        {"535 535 is the password\r\n", "535", "535 *** is the password\r\n"},
        {"535-secret\r\n535 secret\r\n", "secret", "535-***\r\n535 ***\r\n"},
        {"535 c2VjcmV0 echoed\r\n", "c2VjcmV0", "535 *** echoed\r\n"},
        {"535 two words here\r\n", "two words", "535 *** here\r\n"},
        {"535 пароль: тайна\r\n", "тайна", "535 пароль: ***\r\n"},
        {"535 secret", "secret", "535 ***"},
        {"535 anything\r\n", "", "535 anything\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskPassword(c.reply, "", c.secret), c.masked) << c.reply << " / " << c.secret;
    }
}

// Echoes as servers write them, where punctuation or letters touch the password or one of the
// forms it went out in: Base64 "c2VjcmV0LXBhc3M=" for "secret-pass", AUTH PLAIN
// "AHVzZXIAc2VjcmV0LXBhc3M=" for "user" and "secret-pass".
TEST(SecretMaskTest, MasksEveryFormWhateverTouchesIt) {
    const struct {
        const char* reply;
        const char* login;
        const char* password;
        const char* masked;
    } cases[] = {
        {"535 5.7.8 Authentication failed for user with secret-pass.\r\n", "user", "secret-pass",
         "535 5.7.8 Authentication failed for user with ***.\r\n"},
        {"535 wrong password (secret-pass)\r\n", "user", "secret-pass",
         "535 wrong password (***)\r\n"},
        {"535 bad: xsecret-passx\r\n", "user", "secret-pass", "535 bad: x***x\r\n"},
        {"535 secret_pass-secret_pass\r\n", "user", "secret_pass", "535 ***-***\r\n"},
        {"501 c2VjcmV0LXBhc3M=.\r\n", "user", "secret-pass", "501 ***.\r\n"},
        {"501 Invalid response AHVzZXIAc2VjcmV0LXBhc3M=.\r\n", "user", "secret-pass",
         "501 Invalid response ***.\r\n"},
        {"501-AHVzZXIAc2VjcmV0LXBhc3M=\r\n501 -c2VjcmV0LXBhc3M=-\r\n", "user", "secret-pass",
         "501-***\r\n501 -***-\r\n"},
        // The password "Vm0wd" lies inside its own Base64 "Vm0wd2Q=".
        {"535 Vm0wd2Q=.\r\n", "user", "Vm0wd", "535 ***.\r\n"},
        // With a login of three bytes' Base64, AUTH PLAIN's response "AGEAc2VjcmV0" ends in the
        // password's Base64 "c2VjcmV0": the whole response goes, not only its end.
        {"535 AGEAc2VjcmV0.\r\n", "a", "secret", "535 ***.\r\n"},
        {"535 5.7.8 secret-pass.\r\n", "user", "", "535 5.7.8 secret-pass.\r\n"},
        {"535 AHVzZXIA.\r\n", "user", "", "535 AHVzZXIA.\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskPassword(c.reply, c.login, c.password), c.masked)
            << c.reply << " / " << c.login << " / " << c.password;
    }
}

}  // namespace
}  // namespace quillpost

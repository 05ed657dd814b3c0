#include "common/security.h"

#include <gtest/gtest.h>

namespace quillpost {
namespace {

TEST(SecurityTest, EachChoiceReadsBackFromItsSettingAndItsWord) {
    for (Security security : kSecurities) {
        EXPECT_EQ(SecurityFromSetting(SettingText(security)), security);
        EXPECT_EQ(SecurityFromCommandLineWord(CommandLineWord(security)), security);
    }
    EXPECT_EQ(SettingText(Security::ImplicitTls), "2");
    EXPECT_EQ(CommandLineWord(Security::StartTls), "starttls");
    EXPECT_EQ(DisplayText(Security::None), "Нет");
    EXPECT_EQ(UsualPort(Security::ImplicitTls), 465);
}

TEST(SecurityTest, OtherTextsAreNoChoice) {
    for (std::string_view text : {"", "3", "-1", " 1", "01", "STARTTLS", "tls"}) {
        EXPECT_EQ(SecurityFromSetting(text), std::nullopt) << text;
        EXPECT_EQ(SecurityFromCommandLineWord(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace quillpost

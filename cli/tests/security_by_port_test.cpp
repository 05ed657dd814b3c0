#include <gtest/gtest.h>

#include <optional>

#include "cli/credential_rules.h"

// Without --tls and a stored choice, the port chooses the encryption (RFC 8314): the command's
// own default, tested without a server on the ports it names.
namespace quillpost {
namespace {

struct PortCase {
    int32_t Port;
    std::optional<Security> Given;
    Security Chosen;
};

class SecurityByPortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(SecurityByPortTest, PortChoosesUnlessGiven) {
    SMTP smtp;
    smtp.MailServerPort = GetParam().Port;
    smtp.Security = GetParam().Given.value_or(Security::None);
    SendOptions options;
    options.Settings = SettingsUse::BuiltInOnly;
    options.Given.Security = GetParam().Given;
    ChooseSecurityByPort(smtp, options);
    EXPECT_EQ(smtp.Security, GetParam().Chosen);
}

INSTANTIATE_TEST_SUITE_P(Ports, SecurityByPortTest,
                         ::testing::Values(PortCase{465, std::nullopt, Security::ImplicitTls},
                                           PortCase{587, std::nullopt, Security::StartTls},
                                           PortCase{25, std::nullopt, Security::None},
                                           PortCase{2525, std::nullopt, Security::None},
                                           PortCase{465, Security::None, Security::None},
                                           PortCase{587, Security::ImplicitTls,
                                                    Security::ImplicitTls}));

}  // namespace
}  // namespace quillpost

#include <gtest/gtest.h>

#include "cli/tests/sender_command.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

// --print-message connects to nothing, so a listed provider's real server is never reached.
// No test here asks DNS: a domain outside the table would.
std::vector<std::string> ProviderOptions(const std::string& from) {
    return {"--no-settings", "--provider",    "auto",           "--from", from,
            "--to",          "a@example.org", "--print-message"};
}

TEST(ProviderTest, ListedProviderGivesItsServer) {
    const TemporaryFolder home;
    const auto result = RunSender(ProviderOptions("ivan@Yandex.RU"), home.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "Сервер для Yandex.RU: smtp.yandex.ru, порт 465, SSL/TLS\n");
    EXPECT_NE(result.Out.find("ivan@Yandex.RU"), std::string::npos);
}

TEST(ProviderTest, QuietSaysNothingAboutTheServer) {
    const TemporaryFolder home;
    auto options = ProviderOptions("ivan@icloud.com");
    options.push_back("--quiet");
    const auto result = RunSender(options, home.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
}

TEST(ProviderTest, DomainThatCannotBeLookedUpIsNamed) {
    const TemporaryFolder home;
    for (const std::string from : {"ivan@☃.net", "ivan"}) {
        const auto result = RunSender(ProviderOptions(from), home.Path());
        EXPECT_EQ(result.ExitCode, 78) << from;
        const std::string named = from == "ivan" ? "ivan" : "☃.net";
        EXPECT_EQ(result.Err,
                  "Не удалось определить сервер для " + named + ": укажите его вручную\n");
        EXPECT_EQ(result.Out, "");
    }
}

}  // namespace
}  // namespace quillpost::testing

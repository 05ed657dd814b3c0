// A letter that the component's "*@*.*" filter keeps from some of its addresses goes to the others
// and succeeds, and one line on standard error names those left out, quiet or not, for both
// interfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/tests/sender_command.h"
#include "common/security.h"
#include "settings/settings_store.h"
#include "settings/tests/store_home.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kSentLine = "OK! Мыло отправлено, проверьте ящик.\n";

TEST(DroppedRecipientsTest, TheCommandNamesTheAddressesLeftOutAndSucceeds) {
    const struct {
        const char* name;
        Strings options;
        std::string lastLines;  // the end of standard error
        bool whole;             // lastLines is all of it
    } cases[] = {
        {"one left out",
         {"--to", "a@example.org; boss@localhost"},
         std::string(kSentLine) +
             "Не отправлено по адресу, не похожему на имя@домен.зона: boss@localhost\n",
         false},
        {"quiet, a copy and a blind copy left out",
         {"--quiet", "--to", "a@example.org", "--cc", "Иван <ivan@mail>", "--bcc",
          "boss@localhost"},
         "Не отправлено по адресам, не похожим на имя@домен.зона: ivan@mail, boss@localhost\n",
         true},
        {"none left out", {"--to", "a@example.org"}, kSentLine, false},
        {"quiet, none left out", {"--quiet", "--to", "a@example.org"}, "", true},
    };
    for (const auto& c : cases) {
        const CaptureSmtpServer server;
        const TemporaryFolder home;
        const auto sent = RunSender(
            Joined(Joined(ServerOptions(server.Port()), {"--login", "", "--from", "s@example.org"}),
                   c.options),
            home.Path());
        EXPECT_EQ(sent.ExitCode, 0) << c.name << ": " << sent.Err;
        if (c.whole) {
            EXPECT_EQ(sent.Err, c.lastLines) << c.name;
        } else {
            EXPECT_TRUE(sent.Err.ends_with("\n" + c.lastLines)) << c.name << ": " << sent.Err;
        }
        const auto messages = server.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].To, Strings{"a@example.org"}) << c.name;
    }
}

TEST(DroppedRecipientsTest, TheSendmailInterfaceNamesThemToo) {
    const StoreHome store;
    const CaptureSmtpServer server;
    WriteSettings({{"FromName", ""},
                   {"MailServer", "127.0.0.1"},
                   {"MailServerPort", std::to_string(server.Port())},
                   {"FromMail", "store@example.org"},
                   {"AuthLogin", ""},
                   {"AuthPassword", ""},
                   {"Security", std::string(SettingText(Security::None))},
                   {"TrustedCertificate", ""}});
    const auto sent =
        ChildProcess({QUILLPOST_SENDMAIL_PATH, "-i", "a@example.org", "boss@localhost"},
                     HomeEnvironment(std::filesystem::path(store.ConfigFolder()).parent_path()))
            .Finish("Subject: left out\n\nText\n");
    EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_EQ(sent.Err, "Не отправлено по адресу, не похожему на имя@домен.зона: boss@localhost\n");
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].To, Strings{"a@example.org"});
}

}  // namespace
}  // namespace quillpost::testing

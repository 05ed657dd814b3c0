#include <gtest/gtest.h>

#include "cli/tests/sender_command.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

// The value of the header field of that name, unfolded; empty when the header has none.
std::string Field(const std::string& message, const std::string& name) {
    const std::string header = "\r\n" + message.substr(0, message.find("\r\n\r\n") + 2);
    std::size_t at = header.find("\r\n" + name + ": ");
    if (at == std::string::npos) {
        return "";
    }
    at += name.size() + 4;
    std::string value;
    for (;;) {
        const std::size_t end = header.find("\r\n", at);
        value += header.substr(at, end - at);
        at = end + 2;
        if (at >= header.size() || (header[at] != ' ' && header[at] != '\t')) {
            return value;
        }
    }
}

TEST(RecipientsTest, CopiesBlindCopiesReplyToAndNames) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    const auto sent = RunSender(
        Joined(ServerOptions(server.Port()),
               {"--login", "", "--from", "s@example.org", "--to", "Ivan Petrov <a@example.org>",
                "--cc", "\"Petrov, Boris\" <b@example.org>; c@example.org", "--bcc",
                "hidden@example.org", "--reply-to", "answers@example.org"}),
        home.Path());
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].To, (std::vector<std::string>{"a@example.org", "b@example.org",
                                                        "c@example.org", "hidden@example.org"}));
    const std::string& data = messages[0].Data;
    EXPECT_NE(Field(data, "To").find("<a@example.org>"), std::string::npos) << data;
    EXPECT_NE(Field(data, "Cc").find("<b@example.org>"), std::string::npos) << data;
    EXPECT_NE(Field(data, "Cc").find("c@example.org"), std::string::npos) << data;
    EXPECT_EQ(Field(data, "Reply-To"), "answers@example.org") << data;
    EXPECT_EQ(data.find("hidden@example.org"), std::string::npos) << data;
    EXPECT_EQ(Field(data, "Bcc"), "");
}

// An address that is not one is refused before connecting, named, with the data status.
TEST(RecipientsTest, AnEntryThatIsNoAddressIsNamed) {
    const TemporaryFolder home;
    for (const auto& [option, entry] :
         {std::pair<std::string, std::string>{"--to", "ivan petrov@mail.ru"},
          {"--cc", "ivan.petrov"}}) {
        std::vector<std::string> options{"--print-message", "--no-settings", "--to",
                                         "a@example.org",   option,          entry};
        const auto refused = RunSender(options, home.Path());
        EXPECT_EQ(refused.ExitCode, 65) << option;
        EXPECT_EQ(refused.Out, "");
        EXPECT_NE(refused.Err.find(entry), std::string::npos) << refused.Err;
    }
}

}  // namespace
}  // namespace quillpost::testing

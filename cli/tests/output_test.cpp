#include <gtest/gtest.h>

#include "cli/tests/expected_message.h"
#include "cli/tests/sender_command.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

// Where each fragment stands in text, in order; npos for one missing or out of order.
std::size_t InOrder(const std::string& text, const std::vector<std::string>& fragments) {
    std::size_t at = 0;
    for (const std::string& fragment : fragments) {
        at = text.find(fragment, at);
        if (at == std::string::npos) {
            ADD_FAILURE() << "missing or out of order: " << fragment;
            return at;
        }
        at += fragment.size();
    }
    return at;
}

TEST(OutputTest, VerboseShowsEveryCommandAndReplyInOrderWithoutThePassword) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    const auto sent =
        RunSender(Joined(ServerOptions(server.Port()),
                         {"--verbose", "--tls", "none", "--from", "sender@example.org", "--login",
                          "user", "--password-file", home.Write("password", "pa55word\n"), "--to",
                          "a@example.org", "--body", "Hi"}),
                  home.Path());

    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_NE(InOrder(sent.Err, {"S: 220 ",
                                 "C: EHLO ",
                                 "S: 250-",
                                 "S: 250 ",
                                 "[2/9] Авторизация\nC: AUTH LOGIN\n",
                                 "S: 334 ",
                                 "[3/9] Авторизация логина\nC: dXNlcg==\n",
                                 "S: 334 ",
                                 "C: ***\n",
                                 "S: 235 ",
                                 "C: MAIL FROM:<sender@example.org>",
                                 "S: 250 ",
                                 "C: RCPT TO:<a@example.org>\n",
                                 "S: 250 ",
                                 "C: DATA\n",
                                 "S: 354 ",
                                 "C: (письмо, ",
                                 "C: .\n",
                                 "S: 250 ",
                                 "C: QUIT\n"}),
              std::string::npos)
        << sent.Err;
    for (const char* secret : {"pa55word", "cGE1NXdvcmQ=", "AHVzZXIAcGE1NXdvcmQ="}) {
        EXPECT_EQ(sent.Err.find(secret), std::string::npos) << secret;
    }
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_EQ(server.Messages()[0].Password, "pa55word");
}

// A server that answers at once needs no greeting-wait line, and a slow one gets one, not one a
// pass; the reply to QUIT closes the connection once more, which is not said twice.
TEST(OutputTest, ProgressBeginsWithTheStepsAndClosesOnce) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    const auto sent =
        RunSender(Joined(ServerOptions(server.Port()), {"--login", "", "--to", "a@example.org"}),
                  home.Path());
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    // A greeting that took over a second on a loaded machine has its one line first.
    const std::string steps = "[1/9] Идентификация\n";
    EXPECT_TRUE(sent.Err.starts_with(steps) ||
                sent.Err.starts_with("Подключение к серверу. Ожидается ответ...\n" + steps))
        << sent.Err;
    EXPECT_EQ(sent.Err.find("/50]"), std::string::npos) << sent.Err;
    const std::string closed = "Соединение закрыто\n";
    const std::size_t first = sent.Err.find(closed);
    ASSERT_NE(first, std::string::npos) << sent.Err;
    EXPECT_EQ(sent.Err.find(closed, first + 1), std::string::npos) << sent.Err;
}

// "Привет" in windows-1251 is sent as its text once the charset is named.
TEST(OutputTest, BodyCharsetNamesWhatTheBodyFileIsIn) {
    const TemporaryFolder home;
    const std::string body = home.Write("body.txt", "\xcf\xf0\xe8\xe2\xe5\xf2\n");
    const std::vector<std::string> options{"--print-message", "--no-settings", "--to",
                                           "a@example.org",   "--body-file",   body};

    const auto refused = RunSender(options, home.Path());
    EXPECT_EQ(refused.ExitCode, 65);
    EXPECT_EQ(refused.Out, "");
    EXPECT_NE(refused.Err.find("iconv -f cp1251"), std::string::npos) << refused.Err;

    const auto named = RunSender(Joined(options, {"--body-charset", "windows-1251"}), home.Path());
    const auto utf8 = RunSender({"--print-message", "--no-settings", "--to", "a@example.org",
                                 "--body-file", home.Write("utf8.txt", "Привет\n")},
                                home.Path());
    ASSERT_EQ(named.ExitCode, 0) << named.Err;
    ASSERT_EQ(utf8.ExitCode, 0) << utf8.Err;
    EXPECT_EQ(Masked(named.Out), Masked(utf8.Out));
}

}  // namespace
}  // namespace quillpost::testing

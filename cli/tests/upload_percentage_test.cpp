// --progress: the share of the message sent, on standard error when it is a terminal.
#include <gtest/gtest.h>

#include "cli/tests/sender_command.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

// The word quoted for a POSIX shell.
std::string Quoted(const std::string& word) {
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The program path comes first, as ChildProcess needs it. The attachment is 4 MiB (4 << 20 bytes)
// and lives in home, so home must outlast the run.
std::vector<std::string> SendOptions(const CaptureSmtpServer& server, const TemporaryFolder& home) {
    return {QUILLPOST_SEND_PATH,
            "--no-settings",
            "--server",
            "127.0.0.1",
            "--port",
            std::to_string(server.Port()),
            "--login",
            "",
            "--to",
            "a@example.org",
            "--attach",
            home.Write("large.bin", std::string(4 << 20, 'x')),
            "--progress"};
}

TEST(UploadPercentageTest, TerminalShowsTheShareSentUpToTheWhole) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    std::string command;
    // script takes the command as one string for a shell, so each word is quoted before joining.
    for (const std::string& word : SendOptions(server, home)) {
        command += Quoted(word) + " ";
    }
    // script(1) runs the command on a terminal of its own and copies what it shows.
    const auto shown =
        ChildProcess({"/usr/bin/script", "--quiet", "--return", "--command", command, "/dev/null"},
                     HomeEnvironment(home.Path()))
            .Finish();
    // --return makes script exit with the command's own code, so this checks the send and not
    // script.
    ASSERT_EQ(shown.ExitCode, 0) << shown.Out << shown.Err;
    EXPECT_EQ(server.Messages().size(), 1u);
    // The terminal turns each line feed into a carriage return and line feed, hence \r\n here. The
    // percentage starts with a bare \r to overwrite itself, and 100% must be its last value before
    // step 9.
    const std::size_t sending = shown.Out.find("[8/9] Отправка письма\r\n");
    const std::size_t whole = shown.Out.find("\r100%\r\n[9/9] Закрытие соединения");
    ASSERT_NE(sending, std::string::npos) << shown.Out;
    ASSERT_NE(whole, std::string::npos) << shown.Out;
    EXPECT_LT(sending, whole);
}

TEST(UploadPercentageTest, NoTerminalNoPercentage) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    std::vector<std::string> options = SendOptions(server, home);
    // RunSender supplies the program itself, so the path at the front is dropped.
    options.erase(options.begin());
    const auto sent = RunSender(options, home.Path());
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_EQ(sent.Err.find('%'), std::string::npos) << sent.Err;
    EXPECT_EQ(sent.Err.find('\r'), std::string::npos) << sent.Err;
}

}  // namespace
}  // namespace quillpost::testing

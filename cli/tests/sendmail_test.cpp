#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "cli/tests/sender_command.h"
#include "common/security.h"
#include "settings/settings_store.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

// The settings store these tests write and the program reads: fixed for the life of the process
// once first used, so every test shares one home and writes every setting.
const TemporaryFolder& StoreHome() {
    static const TemporaryFolder* home = [] {
        auto* folder = new TemporaryFolder;
        for (const auto& [name, value] : HomeEnvironment(folder->Path())) {
            std::filesystem::create_directories(value);
            setenv(name.c_str(), value.c_str(), 1);
        }
        return folder;
    }();
    return *home;
}

// The stored server is the test's aiosmtpd on 127.0.0.1, without authentication.
void StoreServer(uint16_t port, const std::string& from = "store@example.org") {
    StoreHome();
    WriteSettings({{"FromName", "Склад"},
                   {"MailServer", "127.0.0.1"},
                   {"MailServerPort", std::to_string(port)},
                   {"FromMail", from},
                   {"AuthLogin", ""},
                   {"AuthPassword", ""},
                   {"Security", std::string(SettingText(Security::None))},
                   {"TrustedCertificate", ""}});
}

// Runs the program by the name quillpost-sendmail, or as quillpost-send --sendmail.
enum class CalledAs { SendmailName, SendmailOption };

ChildProcess::Result RunSendmail(const std::vector<std::string>& options, const std::string& input,
                                 CalledAs called = CalledAs::SendmailName) {
    std::vector<std::string> arguments{called == CalledAs::SendmailName ? QUILLPOST_SENDMAIL_PATH
                                                                        : QUILLPOST_SEND_PATH};
    if (called == CalledAs::SendmailOption) {
        arguments.emplace_back("--sendmail");
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    return ChildProcess(arguments, HomeEnvironment(StoreHome().Path())).Finish(input);
}

// The first count lines of the message, without their line ends.
std::vector<std::string> HeaderLines(const std::string& message, std::size_t count) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; lines.size() < count;) {
        const std::size_t end = message.find("\r\n", at);
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(message.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Whether the text is a whole date-time such as "Sat, 02 Jan 2027 05:20:20 +0300".
bool IsMessageDate(const std::string& text) {
    std::tm moment{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S %z", &moment);
    return end != nullptr && *end == '\0';
}

TEST(SendmailTest, HeaderRecipientsWithAFoldedBccAndALoneDotUnderI) {
    const CaptureSmtpServer server;
    StoreServer(server.Port());
    const auto sent = RunSendmail({"-t", "-i"},
                                  "To: a@example.org\n"
                                  "Cc: Boris <b@example.org>\n"
                                  "Bcc: c@example.org,\n"
                                  "\td@example.org\n"
                                  "Subject: Report\n"
                                  "\n"
                                  "line\n"
                                  ".\n"
                                  "more\n");
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_EQ(sent.Out, "");
    EXPECT_EQ(sent.Err, "");
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].From, "store@example.org");
    EXPECT_EQ(messages[0].To, (std::vector<std::string>{"a@example.org", "b@example.org",
                                                        "c@example.org", "d@example.org"}));
    // As it was written, but for the From of the stored sender (the stored name in encoded
    // words), the Date and Message-ID it lacked, and the Bcc it drops.
    const std::string& data = messages[0].Data;
    const std::vector<std::string> lines = HeaderLines(data, 3);
    ASSERT_EQ(lines.size(), 3u) << data;
    EXPECT_TRUE(lines[0].starts_with("From: =?") && lines[0].ends_with("?= <store@example.org>"))
        << data;
    EXPECT_TRUE(IsMessageDate(lines[1].substr(lines[1].find(' ') + 1))) << data;
    EXPECT_TRUE(lines[1].starts_with("Date: ")) << data;
    EXPECT_TRUE(lines[2].starts_with("Message-ID: <") && lines[2].ends_with("@example.org>") &&
                lines[2].size() == std::string("Message-ID: <@example.org>").size() + 32)
        << data;
    EXPECT_EQ(data.substr(data.find("\r\nTo: ") + 2),
              "To: a@example.org\r\n"
              "Cc: Boris <b@example.org>\r\n"
              "Subject: Report\r\n"
              "\r\n"
              "line\r\n"
              ".\r\n"
              "more\r\n");
}

// A letter with only blind copies names nobody in To, as PHP's mail libraries write it: it goes
// to the Bcc alone, with the To line as written and no Bcc line.
TEST(SendmailTest, AnEmptyGroupInToSendsToTheBccAlone) {
    const CaptureSmtpServer server;
    StoreServer(server.Port());
    const auto sent = RunSendmail({"-t", "-i"},
                                  "From: Ivan <ivan@example.org>\n"
                                  "To: undisclosed-recipients:;\n"
                                  "Bcc: hidden@example.org\n"
                                  "Subject: Report\n"
                                  "\n"
                                  "line\n");
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_EQ(sent.Err, "");
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].From, "ivan@example.org");
    EXPECT_EQ(messages[0].To, std::vector<std::string>{"hidden@example.org"});
    const std::string& data = messages[0].Data;
    EXPECT_EQ(data.substr(data.find("\r\nFrom: ") + 2),
              "From: Ivan <ivan@example.org>\r\n"
              "To: undisclosed-recipients:;\r\n"
              "Subject: Report\r\n"
              "\r\n"
              "line\r\n");
}

// A line of a lone "." ends the input without -i; the lines before go out as they are, the ones
// that begin with "." dot-stuffed on the wire and whole at the server.
TEST(SendmailTest, RecipientsFromArgumentsAndTheDotThatEndsTheInput) {
    const CaptureSmtpServer server;
    StoreServer(server.Port());
    const std::string message =
        "From: Ivan <ivan@example.org>\r\n"
        "Date: Fri, 01 Jan 2027 10:00:00 +0300\r\n"
        "Message-ID: <dots.1@example.org>\r\n"
        "Subject: dots\r\n"
        "\r\n"
        ".leading\r\n"
        "..two\r\n"
        "last\r\n";
    for (const CalledAs called : {CalledAs::SendmailName, CalledAs::SendmailOption}) {
        const auto sent =
            RunSendmail({"-oi", "-F", "Ignored Name", "-oem", "a@example.org", "b@example.org"},
                        message, called);
        ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    }
    const auto ended =
        RunSendmail({"-f", "bounce@example.org", "a@example.org"}, message + ".\r\nnot sent\r\n");
    ASSERT_EQ(ended.ExitCode, 0) << ended.Err;

    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& received : messages) {
        EXPECT_EQ(received.Data, message);
    }
    EXPECT_EQ(messages[0].From, "ivan@example.org");
    EXPECT_EQ(messages[0].To, (std::vector<std::string>{"a@example.org", "b@example.org"}));
    EXPECT_EQ(messages[2].From, "bounce@example.org");
}

// The stored password is the stored server's, and the same rules guard it as for a send: one
// that does not open stops the send before anything is connected.
TEST(SendmailTest, AStoredPasswordThatDoesNotOpenStopsTheSend) {
    const CaptureSmtpServer server;
    StoreServer(server.Port());
    WriteSettings({{"AuthLogin", "storeuser"}, {"AuthPassword", "pa55word"}});
    for (const auto& key : std::filesystem::recursive_directory_iterator(StoreHome().Path())) {
        if (key.path().filename() == "password.key") {
            std::filesystem::remove(key.path());
            break;
        }
    }
    const auto refused = RunSendmail({"-i", "a@example.org"}, "From: ivan@example.org\n\nhi\n");
    StoreServer(server.Port());
    EXPECT_EQ(refused.ExitCode, 78) << refused.Err;
    EXPECT_EQ(refused.Err,
              "quillpost-sendmail: Сохранённый пароль не удалось прочитать. Введите пароль "
              "заново.\n");
    EXPECT_TRUE(server.Messages().empty());
}

TEST(SendmailTest, EightBitTextNeedsACharset) {
    const CaptureSmtpServer server;
    StoreServer(server.Port());
    const std::string header = "From: ivan@example.org\nSubject: 8bit\n";
    const std::string body = "\nПривет\n";

    const auto refused = RunSendmail({"-i", "a@example.org"}, header + body);
    EXPECT_EQ(refused.ExitCode, 65);
    EXPECT_NE(refused.Err.find("charset"), std::string::npos) << refused.Err;
    EXPECT_TRUE(server.Messages().empty());

    const auto sent = RunSendmail(
        {"-i", "a@example.org"},
        header + "MIME-Version: 1.0\nContent-Type: text/plain;\n charset=utf-8\n" + body);
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_NE(server.Messages()[0].Data.find("\r\n\r\nПривет\r\n"), std::string::npos);
}

// Without -f, a From or a stored sender there is nobody to send as.
TEST(SendmailTest, NoSenderAnywhereIsRefused) {
    const CaptureSmtpServer server;
    StoreServer(server.Port(), "");
    const auto refused = RunSendmail({"-i", "a@example.org"}, "Subject: x\n\nbody\n");
    EXPECT_EQ(refused.ExitCode, 65);
    EXPECT_NE(refused.Err.find("нет отправителя"), std::string::npos) << refused.Err;
    EXPECT_TRUE(server.Messages().empty());
}

TEST(SendmailTest, UsageErrors) {
    for (const auto& [options, text] :
         {std::pair<std::vector<std::string>, std::string>{{}, "нет получателей"},
          {{"-bs"}, "неизвестный параметр «-bs»"},
          {{"-f"}, "параметру «-f» нужно значение"}}) {
        const auto result = RunSendmail(options, "Subject: x\n\nbody\n");
        EXPECT_EQ(result.ExitCode, 64);
        EXPECT_NE(result.Err.find(text), std::string::npos) << result.Err;
    }
}

// git and git send-email with a name and address of their own, so that neither looks the
// machine's name up, and the settings store of the tests.
std::map<std::string, std::string> GitEnvironment() {
    std::map<std::string, std::string> environment = HomeEnvironment(StoreHome().Path());
    for (const char* who : {"AUTHOR", "COMMITTER"}) {
        environment["GIT_" + std::string(who) + "_NAME"] = "Ivan Petrov";
        environment["GIT_" + std::string(who) + "_EMAIL"] = "ivan@example.org";
    }
    environment["GIT_CONFIG_NOSYSTEM"] = "1";
    return environment;
}

ChildProcess::Result RunGit(const std::filesystem::path& repository,
                            const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/usr/bin/git", "-C", repository.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return ChildProcess(command, GitEnvironment()).Finish();
}

// git send-email pipes each patch to the sendmail interface with -i and the recipients.
TEST(SendmailTest, GitSendEmailSendsAPatchThroughIt) {
    const CaptureSmtpServer server;
    StoreServer(server.Port());
    const TemporaryFolder repository;
    repository.Write("notes.txt", "first line\n.\n.hidden\n");
    ASSERT_EQ(RunGit(repository.Path(), {"init", "-q"}).ExitCode, 0);
    ASSERT_EQ(RunGit(repository.Path(), {"add", "notes.txt"}).ExitCode, 0);
    ASSERT_EQ(RunGit(repository.Path(), {"commit", "-q", "-m", "Add the notes"}).ExitCode, 0);

    const auto sent =
        RunGit(repository.Path(),
               {"send-email", "--smtp-server=" QUILLPOST_SENDMAIL_PATH, "--smtp-domain=localhost",
                "--confirm=never", "--suppress-cc=all", "--no-thread",
                "--from=Ivan Petrov <ivan@example.org>", "--to=a@example.org", "-1"});
    ASSERT_EQ(sent.ExitCode, 0) << sent.Out << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].From, "ivan@example.org");
    EXPECT_EQ(messages[0].To, std::vector<std::string>{"a@example.org"});
    EXPECT_NE(messages[0].Data.find("Subject: [PATCH] Add the notes\r\n"), std::string::npos)
        << messages[0].Data;
    // The patch reaches the server whole.
    EXPECT_NE(messages[0].Data.find("\r\n+first line\r\n+.\r\n+.hidden\r\n"), std::string::npos)
        << messages[0].Data;
}

}  // namespace
}  // namespace quillpost::testing

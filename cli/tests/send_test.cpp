#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cli/tests/expected_message.h"
#include "cli/tests/sender_command.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/closed_port.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

// The progress lines of a dialogue without authentication and with the given recipients.
std::string ProgressWithoutAuthentication(int recipients) {
    std::string lines = "[1/9] Идентификация\n";
    for (int i = 0; i < recipients; ++i) {
        lines += "[5/9] Установка отправителя\n";
    }
    return lines +
           "[6/9] Установка получателя\n"
           "[7/9] Создание письма\n"
           "[8/9] Отправка письма\n"
           "[9/9] Закрытие соединения\n"
           "Соединение закрыто\n";
}

TEST(SendTest, DeliversToARealServerWithoutAuthentication) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    const std::string attachment = home.Write("hello.txt", "hello\n");
    const std::vector<std::string> message{"--from",    "sender@example.org",
                                           "--login",   "",
                                           "--to",      "a@example.org; b@example.org",
                                           "--subject", "Русская Тема",
                                           "--body",    "first\n.\nlast",
                                           "--attach",  attachment};

    const auto printed =
        RunSender(Joined({"--print-message"}, Joined(ServerOptions(1), message)), home.Path());
    const auto sent = RunSender(Joined(ServerOptions(server.Port()), message), home.Path());

    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_EQ(sent.Out, "");
    // The greeting wait may show its passes before the dialogue's steps, and the reply to QUIT
    // closes the connection once more.
    EXPECT_NE(sent.Err.find(ProgressWithoutAuthentication(2)), std::string::npos) << sent.Err;
    EXPECT_TRUE(sent.Err.ends_with("\nOK! Мыло отправлено, проверьте ящик.\n")) << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Greeting.starts_with("helo ")) << messages[0].Greeting;
    EXPECT_EQ(messages[0].Login, std::nullopt);
    EXPECT_EQ(messages[0].Password, std::nullopt);
    EXPECT_EQ(messages[0].From, "sender@example.org");
    EXPECT_EQ(messages[0].To, (std::vector<std::string>{"a@example.org", "b@example.org"}));
    // The server received exactly what --print-message shows, the lone "." line included.
    EXPECT_EQ(Masked(messages[0].Data), Masked(printed.Out + "\r\n"));
    EXPECT_NE(messages[0].Data.find("\r\nfirst\r\n.\r\nlast\r\n"), std::string::npos);
}

// Where the password comes from: a file's first line, whatever its line end, or standard input.
struct PasswordSource {
    std::string Name;
    std::string FileText;  // written to a file, unless empty
    std::string Input;     // standard input
};

void PrintTo(const PasswordSource& source, std::ostream* out) {
    *out << source.Name;
}

class PasswordTest : public ::testing::TestWithParam<PasswordSource> {};

TEST_P(PasswordTest, AuthenticatesWithLoginAndPassword) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    const std::string passwordFile =
        GetParam().FileText.empty() ? "-" : home.Write("password", GetParam().FileText);
    const auto sent =
        RunSender(Joined(ServerOptions(server.Port()),
                         {"--from", "sender@example.org", "--login", "user", "--password-file",
                          passwordFile, "--to", "a@example.org", "--subject", "Hello"}),
                  home.Path(), GetParam().Input);

    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_NE(sent.Err.find("[1/9] Идентификация\n[2/9] Авторизация\n[3/9] Авторизация логина\n"
                            "[4/9] Авторизация пароля\n[5/9] Установка отправителя\n"
                            "[6/9] Установка получателя\n"),
              std::string::npos)
        << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Greeting.starts_with("ehlo ")) << messages[0].Greeting;
    EXPECT_EQ(messages[0].Login, "user");
    EXPECT_EQ(messages[0].Password, "pa55word");
    EXPECT_EQ(messages[0].From, "sender@example.org");
    EXPECT_EQ(messages[0].To, std::vector<std::string>{"a@example.org"});
    for (const std::string& output : {sent.Out, sent.Err}) {
        EXPECT_EQ(output.find("pa55word"), std::string::npos);
        EXPECT_EQ(output.find("cGE1NXdvcmQ="), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PasswordTest,
    ::testing::Values(PasswordSource{"FirstLineOfAFile", "pa55word\nnot this line\n", ""},
                      PasswordSource{"CrLfLineEnd", "pa55word\r\nnot this line\r\n", ""},
                      PasswordSource{"NoLineEnd", "pa55word", ""},
                      PasswordSource{"StandardInput", "", "pa55word\n"}),
    [](const auto& info) { return info.param.Name; });

// Many socket buffers long, so the message goes out over many write notifications.
TEST(SendTest, LargeAttachmentArrivesWhole) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    std::string bytes(3 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const std::vector<std::string> message{
        "--login", "", "--to", "a@example.org", "--attach", home.Write("large.bin", bytes)};

    const auto printed =
        RunSender(Joined({"--print-message"}, Joined(ServerOptions(1), message)), home.Path());
    const auto sent = RunSender(Joined(ServerOptions(server.Port()), message), home.Path());

    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_GT(printed.Out.size(), bytes.size() * 4 / 3);
    EXPECT_TRUE(Masked(messages[0].Data) == Masked(printed.Out + "\r\n"));
}

TEST(SendTest, QuietPrintsNothingOnSuccess) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    const auto sent = RunSender(
        Joined(ServerOptions(server.Port()), {"--quiet", "--login", "", "--to", "a@example.org"}),
        home.Path());
    EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_EQ(sent.Out, "");
    EXPECT_EQ(sent.Err, "");
    EXPECT_EQ(server.Messages().size(), 1u);
}

TEST(SendTest, QuietStillPrintsTheFailure) {
    ScriptedSmtpServer server("S: 554 No service here");
    const TemporaryFolder home;
    const auto sent = RunSender(
        Joined(ServerOptions(server.Port()), {"--quiet", "--to", "a@example.org"}), home.Path());
    EXPECT_EQ(sent.ExitCode, 1);
    EXPECT_EQ(sent.Err, "554 No service here\n") << server.Transcript();
}

// A port that is bound but not listening refuses the connection, which ends the send at once.
TEST(SendTest, RefusedConnectionFailsAtOnce) {
    const ClosedPort closed;
    const TemporaryFolder home;

    const auto sent =
        RunSender(Joined(ServerOptions(closed.Port()), {"--to", "a@example.org"}), home.Path());

    EXPECT_EQ(sent.ExitCode, 1);
    EXPECT_EQ(sent.Err.find("[50/50]"), std::string::npos) << sent.Err;
    EXPECT_TRUE(sent.Err.ends_with("Сервер отказал в соединении: «127.0.0.1», порт " +
                                   std::to_string(closed.Port()) + ".\nСоединение закрыто\n"))
        << sent.Err;
}

struct ScriptedCase {
    std::string Name;
    std::string Script;  // in the scripted server's transcript notation
    int ExitCode;
    std::string Fragment;  // a part of standard error
    std::vector<std::string> Options = {};
};

void PrintTo(const ScriptedCase& row, std::ostream* out) {
    *out << row.Name;
}

class ScriptedSendTest : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(ScriptedSendTest, EndsAsTheServerDecides) {
    ScriptedSmtpServer server(GetParam().Script);
    const TemporaryFolder home;
    const auto sent = RunSender(Joined(Joined(ServerOptions(server.Port()),
                                              {"--login", "", "--from", "s@example.org", "--to",
                                               "a@example.org", "--subject", "Hello"}),
                                       GetParam().Options),
                                home.Path());
    const std::string transcript = server.Transcript();
    EXPECT_EQ(sent.ExitCode, GetParam().ExitCode) << sent.Err << transcript;
    EXPECT_NE(sent.Err.find(GetParam().Fragment), std::string::npos) << sent.Err << transcript;
}

std::string UpToDataThen(const std::string& rest) {
    return R"(
        S: 220 ready
        C: HELO *
        S: 250 hello
        C: MAIL FROM:<s@example.org>
        S: 250 ok
        C: RCPT TO:<a@example.org>
        S: 250 ok
        C: DATA
        S: 354 go ahead
        C: <message>
    )" + rest;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ScriptedSendTest,
    ::testing::Values(
        ScriptedCase{"RefusalAfterHeloIsPrintedWhole",
                     "S: 220 ready\nC: HELO *\nS: 550-Mailbox unavailable\nS: 550 Go away\n", 1,
                     "[1/9] Идентификация\n550-Mailbox unavailable\n550 Go away\n"},
        ScriptedCase{"RefusedGreeting", "S: 554 No service here\n", 1, "554 No service here\n"},
        ScriptedCase{"RefusedMessage", UpToDataThen("S: 552 Too big\n"), 1,
                     "[8/9] Отправка письма\nПисьмо слишком большое для этого сервера. Уберите "
                     "или уменьшите вложения.\n552 Too big\n"},
        ScriptedCase{"ClosingReplyBelow400", "S: 220 ready\nC: HELO *\nS: 221 Bye\n", 1,
                     "[1/9] Идентификация\nСервер прервал диалог на шаге «[1/9] Идентификация». "
                     "Ответ сервера: 221 Bye\nСоединение закрыто\n"},
        ScriptedCase{"ServerClosesWithoutReply",
                     "S: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nX:\n", 1,
                     "Сервер закрыл соединение на шаге «[5/9] Установка отправителя».\n"},
        ScriptedCase{"ServerResetsMidDialogue",
                     "S: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nR:\n", 1,
                     "Сервер закрыл соединение на шаге «[5/9] Установка отправителя»: "
                     "соединение сброшено (ошибка 10054).\n"},
        ScriptedCase{"SilentAfterTheGreeting",
                     "S: 220 ready\nC: HELO *\n",
                     1,
                     "Сервер не ответил за 1 с на шаге «[1/9] Идентификация».\n",
                     {"--timeout", "1"}},
        ScriptedCase{"RepliesFloodingBeyondTheBound",
                     "S: 220 ready\nC: HELO *\nF: 20000000 250-flood<CRLF>\n", 1,
                     "Ответ сервера слишком длинный на шаге «[1/9] Идентификация».\n"},
        ScriptedCase{"ReplyBeforeTheEndOfData",
                     "S: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nS: 250 ok\n"
                     "C: RCPT TO:*\nS: 250 ok\nC: DATA\nS: 354 go<CRLF>250 queued\n",
                     1, "письмо не отправлено"},
        // A reply cannot retitle the terminal, clear it or move its cursor.
        ScriptedCase{"ControlCharactersOfTheServerAreReplaced",
                     "S: 554 \x1b]0;owned\x07 no\x1b[2J\rnot\x7f \x98"
                     "31m\n",
                     1, "554 ?]0;owned? no?[2J?not? ?31m\n"},
        // Nor hide text: 0xAD is windows-1251's soft hyphen, U+00AD, a format character.
        ScriptedCase{"FormatCharactersOfTheServerAreReplaced", "S: 554 in\xadvisible\n", 1,
                     "554 in?visible\n"},
        ScriptedCase{"ResetAfterTheMessageIsAccepted", UpToDataThen("S: 250 queued\nR:\n"), 0,
                     "OK! Мыло отправлено, проверьте ящик.\n"},
        ScriptedCase{"QuitRefused", UpToDataThen("S: 250 queued\nC: QUIT\nS: 421 closing\n"), 0,
                     "OK! Мыло отправлено, проверьте ящик.\n"},
        // QUIT goes out; a server that then neither answers nor closes does not hold the command.
        ScriptedCase{"SilentAfterQuit", UpToDataThen("S: 250 queued\nC: QUIT\n"), 0,
                     "OK! Мыло отправлено, проверьте ящик.\n"},
        // The greeting is awaited past the 50 passes, up to RFC 5321's 5 minutes or --timeout.
        ScriptedCase{"GreetingAfterSevenSeconds",
                     "P: 7\n" + UpToDataThen("S: 250 queued\nC: QUIT\nS: 221 bye\n"), 0,
                     "[50/50] Подключение к серверу. Ожидается ответ...\n"
                     "Подключение к серверу. Сервер ещё не ответил, ожидание до 300 с...\n"
                     "[1/9] Идентификация\n"},
        ScriptedCase{"SilentGreeterEndsAtTheTimeout",
                     "",
                     1,
                     "[50/50] Подключение к серверу. Ожидается ответ...\n"
                     "Подключение к серверу. Сервер ещё не ответил, ожидание до 6 с...\n"
                     "Сервер не ответил за 6 с на шаге «Подключение к серверу».\n"
                     "Соединение закрыто\n",
                     {"--timeout", "6"}}),
    [](const auto& info) { return info.param.Name; });

// The message is delivered at the 250 to it: QUIT reaches the server, and the command ends without
// its reply, which the server sends a second later.
TEST(SendTest, EndsAtTheAcceptedMessageOnceQuitHasGone) {
    ScriptedSmtpServer server(UpToDataThen("S: 250 queued\nC: QUIT\nP: 1\nS: 221 bye\n"));
    const TemporaryFolder home;
    const auto sent = RunSender(
        Joined(ServerOptions(server.Port()), {"--login", "", "--from", "s@example.org", "--to",
                                              "a@example.org", "--subject", "Hello"}),
        home.Path());
    for (int wait = 0; wait < 100 && !server.Done(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_TRUE(
        sent.Err.ends_with("[9/9] Закрытие соединения\nСоединение закрыто\n"
                           "OK! Мыло отправлено, проверьте ящик.\n"))
        << sent.Err;
}

}  // namespace
}  // namespace quillpost::testing

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/tests/sender_command.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/closed_port.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"
#include "test_support/test_certificates.h"

// Whose credentials a send carries and how: never a password in clear the user did not choose,
// stored credentials only for the stored server, a stored password that does not open stops it.
namespace quillpost::testing {
namespace {

constexpr char kClearRefusal[] =
    "quillpost-send: пароль не будет передан без шифрования: укажите --tls starttls или --tls "
    "ssl; --tls none передаст его открыто\n";
constexpr char kClearWarning[] = "Пароль будет передан без шифрования\n";
constexpr char kOtherServerNotice[] =
    "Сохранённые логин и пароль относятся к другому серверу и для этого сервера не "
    "используются: укажите --login и --password-file\n";

// Writes the settings file the command reads in home, as the store writes it.
void WriteStore(const TemporaryFolder& home, const std::map<std::string, std::string>& values) {
    std::filesystem::create_directories(home.Path() / "config");
    std::string text = "[Quorl]\n";
    for (const auto& [key, value] : values) {
        text += key + "=" + value + "\n";
    }
    home.Write("config/Kestrova.ini", text);
}

// A server that offers no AUTH; a client that authenticates anyway sends "pa55word" in Base64.
constexpr char kNoAuthServer[] = R"(
    S: 220 ready
    C: EHLO *
    S: 250 plain.example
    C: AUTH LOGIN
    S: 334 VXNlcm5hbWU6
    C: dXNlcg==
    S: 334 UGFzc3dvcmQ6
    C: cGE1NXdvcmQ=
    S: 235 ok
    C: MAIL FROM:<s@example.org>
    S: 250 ok
    C: RCPT TO:<a@example.org>
    S: 250 ok
    C: DATA
    S: 354 go ahead
    C: <message>
    S: 250 queued
    C: QUIT
    S: 221 bye
)";

struct ClearCase {
    std::string Name;
    std::vector<std::string> Options;
    int ExitCode;
    std::string Fragment;  // of standard error
    bool Connects;
};

void PrintTo(const ClearCase& row, std::ostream* out) {
    *out << row.Name;
}

class ClearPasswordTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearPasswordTest, GoesOutOnlyWhenChosen) {
    ScriptedSmtpServer server(kNoAuthServer);
    const TemporaryFolder home;
    const auto sent = RunSender(Joined(Joined(ServerOptions(server.Port()),
                                              {"--login", "user", "--password-file", "-", "--from",
                                               "s@example.org", "--to", "a@example.org"}),
                                       GetParam().Options),
                                home.Path(), "pa55word\n");
    EXPECT_EQ(sent.ExitCode, GetParam().ExitCode) << sent.Err << server.Transcript();
    EXPECT_NE(sent.Err.find(GetParam().Fragment), std::string::npos) << sent.Err;
    if (GetParam().Connects) {
        EXPECT_TRUE(server.Matched()) << server.Transcript();
    } else {
        EXPECT_EQ(server.Transcript(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ClearPasswordTest,
    ::testing::Values(
        ClearCase{"NoEncryptionGivenIsRefused", {}, 64, kClearRefusal, false},
        ClearCase{
            "TlsNoneSendsWithAWarning", {"--tls", "none"}, 0, std::string(kClearWarning), true}),
    [](const auto& info) { return info.param.Name; });

// Without a password nothing is at stake: no refusal, no warning.
TEST(ClearPasswordTest, WithoutAPasswordNothingIsSaid) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    const auto sent = RunSender(
        Joined(ServerOptions(server.Port()), {"--login", "user", "--to", "a@example.org"}),
        home.Path());
    EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_EQ(sent.Err.find(kClearWarning), std::string::npos) << sent.Err;
}

// The store of each row names 127.0.0.1 (or LOCALHOST) on a port, a login and a plain password,
// encryption "0"; the command sends to the capture server's port.
struct StoredServerCase {
    std::string Name;
    std::string StoredServer;
    bool StoredPortIsTheServers;
    std::vector<std::string> Options;
    std::optional<std::string> Login;  // on the wire; nullopt: no AUTH
    std::optional<std::string> Password;
    bool Notice;  // the sentence on the stored login
};

void PrintTo(const StoredServerCase& row, std::ostream* out) {
    *out << row.Name;
}

class StoredServerTest : public ::testing::TestWithParam<StoredServerCase> {};

TEST_P(StoredServerTest, StoredCredentialsGoOnlyToTheStoredServer) {
    const CaptureSmtpServer server;
    const ClosedPort otherPort;
    const TemporaryFolder home;
    const StoredServerCase& row = GetParam();
    WriteStore(home,
               {{"MailServer", row.StoredServer},
                {"MailServerPort",
                 std::to_string(row.StoredPortIsTheServers ? server.Port() : otherPort.Port())},
                {"AuthLogin", "storeuser"},
                {"AuthPassword", "st0red"},
                {"Security", "0"}});
    const std::string password = home.Write("password", "g1ven\n");
    std::vector<std::string> options = {
        "--server", "localhost", "--port", std::to_string(server.Port()), "--to", "a@example.org"};
    for (const std::string& option : row.Options) {
        options.push_back(option == "{password}" ? password : option);
    }

    const auto sent = RunSender(options, home.Path());

    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Login, row.Login);
    EXPECT_EQ(messages[0].Password, row.Password);
    EXPECT_EQ(messages[0].Data.find("storeuser"), std::string::npos);
    EXPECT_EQ(messages[0].Data.find("st0red"), std::string::npos);
    EXPECT_EQ(sent.Err.find(kOtherServerNotice) != std::string::npos, row.Notice) << sent.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, StoredServerTest,
    ::testing::Values(
        StoredServerCase{"TheStoredServerNamedInAnotherCase",
                         "LOCALHOST",
                         true,
                         {},
                         "storeuser",
                         "st0red",
                         false},
        StoredServerCase{"AnotherPort", "localhost", false, {}, std::nullopt, std::nullopt, true},
        StoredServerCase{"AnotherHost", "127.0.0.1", true, {}, std::nullopt, std::nullopt, true},
        StoredServerCase{"AnotherPortWithALoginOnly",
                         "localhost",
                         false,
                         {"--login", "given"},
                         std::nullopt,
                         std::nullopt,
                         true},
        StoredServerCase{"AnotherPortWithItsOwnCredentials",
                         "localhost",
                         false,
                         {"--login", "given", "--password-file", "{password}", "--tls", "none"},
                         "given",
                         "g1ven",
                         false}),
    [](const auto& info) { return info.param.Name; });

// The stored host and port with another encryption count as another server.
TEST(StoredServerTest, AnotherEncryptionIsAnotherServer) {
    CaptureSmtpServer::TlsOptions tls;
    tls.Start = CaptureSmtpServer::TlsStart::Implicit;
    const CaptureSmtpServer server(tls);
    const TemporaryFolder home;
    WriteStore(home, {{"MailServer", "127.0.0.1"},
                      {"MailServerPort", std::to_string(server.Port())},
                      {"AuthLogin", "storeuser"},
                      {"AuthPassword", "st0red"},
                      {"Security", "0"}});
    const auto sent = RunSender(
        {"--tls", "ssl", "--cafile", TestCertificates::Get().Authority(), "--to", "a@example.org"},
        home.Path());
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Encrypted);
    EXPECT_EQ(messages[0].Login, std::nullopt);
    EXPECT_NE(sent.Err.find(kOtherServerNotice), std::string::npos) << sent.Err;
}

// A stored "none" was chosen for the stored server: a password given for another one still needs
// --tls.
TEST(StoredServerTest, AStoredNoneIsNoChoiceForAnotherServer) {
    ScriptedSmtpServer server(kNoAuthServer);
    const ClosedPort storedPort;
    const TemporaryFolder home;
    WriteStore(home, {{"MailServer", "127.0.0.1"},
                      {"MailServerPort", std::to_string(storedPort.Port())},
                      {"Security", "0"}});
    const auto sent =
        RunSender({"--port", std::to_string(server.Port()), "--login", "user", "--password-file",
                   home.Write("password", "pa55word\n"), "--to", "a@example.org"},
                  home.Path());
    EXPECT_EQ(sent.ExitCode, 64);
    EXPECT_EQ(sent.Err, kClearRefusal);
    EXPECT_EQ(server.Transcript(), "");
}

// Sealed under a key this home does not have.
constexpr char kUnopenableSeal[] =
    "sealed:AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygp";

TEST(StoredPasswordTest, ASealThatDoesNotOpenStopsTheSend) {
    ScriptedSmtpServer server(kNoAuthServer);
    const TemporaryFolder home;
    WriteStore(home, {{"MailServer", "127.0.0.1"},
                      {"MailServerPort", std::to_string(server.Port())},
                      {"AuthLogin", "storeuser"},
                      {"AuthPassword", kUnopenableSeal},
                      {"Security", "0"}});
    const auto sent = RunSender({"--to", "a@example.org"}, home.Path());
    EXPECT_EQ(sent.ExitCode, 78);
    EXPECT_EQ(sent.Err,
              "quillpost-send: Сохранённый пароль не удалось прочитать. Введите пароль заново.\n");
    EXPECT_EQ(server.Transcript(), "");
}

}  // namespace
}  // namespace quillpost::testing

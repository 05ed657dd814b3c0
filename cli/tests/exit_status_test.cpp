#include <gtest/gtest.h>

#include "cli/tests/sender_command.h"
#include "test_support/closed_port.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

// Where the command is pointed: a scripted server, a port that refuses, or nowhere it reaches
// (a failure before connecting; port 1 on 127.0.0.1 if it did).
enum class Peer { Scripted, RefusingPort, NotReached };

struct ExitCase {
    std::string Name;
    Peer Target;
    std::string Script;  // in the scripted server's transcript notation
    std::vector<std::string> Options;
    int ExitCode;
};

void PrintTo(const ExitCase& row, std::ostream* out) {
    *out << row.Name;
}

class ExitStatusTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitStatusTest, SaysWhetherToRetry) {
    const ExitCase& row = GetParam();
    const TemporaryFolder home;
    const std::string passwordFile = home.Write("password", "pa55word\n");
    const std::string cp1251Body = home.Write("body.txt", "\xcf\xf0\xe8\xe2\xe5\xf2\n");
    std::optional<ScriptedSmtpServer> server;
    std::optional<ClosedPort> closed;
    uint16_t port = 1;
    if (row.Target == Peer::Scripted) {
        port = server.emplace(row.Script).Port();
    } else if (row.Target == Peer::RefusingPort) {
        port = closed.emplace().Port();
    }
    std::vector<std::string> options =
        Joined(ServerOptions(port), {"--from", "s@example.org", "--to", "a@example.org"});
    for (std::string option : row.Options) {
        if (option == "{password}") {
            option = passwordFile;
        } else if (option == "{cp1251}") {
            option = cp1251Body;
        }
        options.push_back(option);
    }
    const auto sent = RunSender(options, home.Path());
    EXPECT_EQ(sent.ExitCode, row.ExitCode)
        << sent.Err << (server ? server->Transcript() : std::string());
}

constexpr const char* kUpToRecipient = R"(
    S: 220 ready
    C: HELO *
    S: 250 hello
    C: MAIL FROM:<s@example.org>
    S: 250 ok
    C: RCPT TO:<a@example.org>
)";

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ExitStatusTest,
    ::testing::Values(
        ExitCase{"Accepted",
                 Peer::Scripted,
                 std::string(kUpToRecipient) +
                     "S: 250 ok\nC: DATA\nS: 354 go\nC: <message>\nS: 250 queued\nC: QUIT\n"
                     "S: 221 bye\n",
                 {"--login", ""},
                 0},
        ExitCase{"RecipientRefusedForGood",
                 Peer::Scripted,
                 std::string(kUpToRecipient) + "S: 550 5.1.1 no such user\n",
                 {"--login", ""},
                 69},
        ExitCase{"RecipientRefusedForNow",
                 Peer::Scripted,
                 std::string(kUpToRecipient) + "S: 451 4.3.0 try later\n",
                 {"--login", ""},
                 75},
        ExitCase{"RefusedPort", Peer::RefusingPort, "", {"--login", ""}, 75},
        ExitCase{"SilentServer",
                 Peer::Scripted,
                 "S: 220 ready\nC: HELO *\n",
                 {"--login", "", "--timeout", "1"},
                 75},
        ExitCase{"PasswordRefused",
                 Peer::Scripted,
                 "S: 220 ready\nC: EHLO *\nS: 250 hello\nC: AUTH LOGIN\nS: 334 VXNlcm5hbWU6\n"
                 "C: dXNlcg==\nS: 334 UGFzc3dvcmQ6\nC: cGE1NXdvcmQ=\n"
                 "S: 535 5.7.8 Authentication credentials invalid\nC: QUIT\n",
                 {"--tls", "none", "--login", "user", "--password-file", "{password}"},
                 77},
        ExitCase{"BadOption", Peer::NotReached, "", {"--bogus"}, 64},
        ExitCase{"MissingAttachment", Peer::NotReached, "", {"--attach", "/nonexistent/a.jpg"}, 66},
        ExitCase{"BodyInWindows1251", Peer::NotReached, "", {"--body-file", "{cp1251}"}, 65},
        ExitCase{"NoAddressInTheList", Peer::NotReached, "", {"--to", "first;second"}, 65}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace quillpost::testing

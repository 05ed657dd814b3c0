#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cli/tests/sender_command.h"
#include "common/security.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"
#include "test_support/test_certificates.h"

namespace quillpost::testing {
namespace {

// The probe greets, asks EHLO and quits: no AUTH, no MAIL FROM, whatever the login.
TEST(ServerInfoTest, PrintsWhatTheServerOffersAndSendsNothing) {
    ScriptedSmtpServer server(R"(
        S: 220 mx.example.org ESMTP ready
        C: EHLO *
        S: 250-mx.example.org greets you
        S: 250-SIZE 10240000
        S: 250-8BITMIME
        S: 250 AUTH PLAIN LOGIN
        C: QUIT
        S: 221 bye
    )");
    const TemporaryFolder home;
    const auto shown = RunSender(
        Joined(ServerOptions(server.Port()), {"--serverinfo", "--login", "user", "--password-file",
                                              home.Write("password", "secret\n")}),
        home.Path());
    for (int wait = 0; wait < 100 && !server.Done(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(shown.ExitCode, 0) << shown.Err << server.Transcript();
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_EQ(shown.Err, "");
    EXPECT_EQ(shown.Out,
              "Сервер: mx.example.org\n"
              "Приветствие: mx.example.org ESMTP ready\n"
              "Возможности:\n"
              "    SIZE 10240000\n"
              "    8BITMIME\n"
              "    AUTH PLAIN LOGIN\n"
              "Наибольший размер письма: 10240000 байт\n"
              "TLS: нет, соединение не зашифровано\n");
}

// With STARTTLS the extensions are those offered over TLS, where AUTH appears.
TEST(ServerInfoTest, AsksAgainAfterStartTls) {
    CaptureSmtpServer::TlsOptions tls;
    const CaptureSmtpServer server(tls);
    const TemporaryFolder home;
    const auto shown = RunSender(
        Joined(ServerOptions(server.Port()), {"--serverinfo", "--verbose", "--tls",
                                              std::string(CommandLineWord(Security::StartTls)),
                                              "--cafile", TestCertificates::Get().Authority()}),
        home.Path());
    ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
    EXPECT_NE(shown.Out.find("\n    AUTH "), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Out.find("Наибольший размер письма: 33554432 байт\n"), std::string::npos)
        << shown.Out;
    EXPECT_NE(shown.Out.find("TLS: TLSv1."), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Err.find("C: STARTTLS\n"), std::string::npos) << shown.Err;
    EXPECT_EQ(shown.Err.find("C: MAIL"), std::string::npos) << shown.Err;
    EXPECT_TRUE(server.Messages().empty());
}

// A refusal is a send's failure, with its exit status.
TEST(ServerInfoTest, RefusedGreetingIsAFailure) {
    ScriptedSmtpServer server("S: 554 no service\n");
    const TemporaryFolder home;
    const auto shown =
        RunSender(Joined(ServerOptions(server.Port()), {"--serverinfo"}), home.Path());
    EXPECT_EQ(shown.ExitCode, 69);
    EXPECT_EQ(shown.Out, "");
    EXPECT_EQ(shown.Err, "554 no service\n");
}

}  // namespace
}  // namespace quillpost::testing

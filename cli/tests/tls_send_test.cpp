#include <gtest/gtest.h>

#include "cli/tests/sender_command.h"
#include "common/security.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"
#include "test_support/test_certificates.h"

namespace quillpost::testing {
namespace {

using TlsStart = CaptureSmtpServer::TlsStart;

std::vector<std::string> Options(uint16_t port, Security mode,
                                 const std::vector<std::string>& more = {}) {
    return Joined(Joined(ServerOptions(port), {"--tls", std::string(CommandLineWord(mode)),
                                               "--login", "", "--to", "a@example.org"}),
                  more);
}

TEST(TlsSendTest, BothModesDeliverWithTheLoginOverTls) {
    for (const TlsStart start : {TlsStart::StartTls, TlsStart::Implicit}) {
        CaptureSmtpServer::TlsOptions tls;
        tls.Start = start;
        const CaptureSmtpServer server(tls);
        const TemporaryFolder home;
        const Security mode =
            start == TlsStart::StartTls ? Security::StartTls : Security::ImplicitTls;
        const auto sent = RunSender(Options(server.Port(), mode,
                                            {"--cafile", TestCertificates::Get().Authority(),
                                             "--login", "user", "--password-file", "-"}),
                                    home.Path(), "secret\n");
        ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
        EXPECT_NE(sent.Err.find("[1/9] Установка защищённого соединения\n"), std::string::npos)
            << sent.Err;
        EXPECT_NE(sent.Err.find("[2/9] Авторизация\n"), std::string::npos) << sent.Err;
        const auto messages = server.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].Encrypted);
        EXPECT_EQ(messages[0].Mechanism, "PLAIN");
        EXPECT_EQ(messages[0].Password, "secret");
    }
}

// After the handshake the dialogue names the TLS version and the certificate's subject; AUTH
// PLAIN's response stands masked.
TEST(TlsSendTest, VerboseNamesTheSessionAndMasksAuthPlain) {
    CaptureSmtpServer::TlsOptions tls;
    const CaptureSmtpServer server(tls);
    const TemporaryFolder home;
    const auto sent =
        RunSender(Options(server.Port(), Security::StartTls,
                          {"--verbose", "--cafile", TestCertificates::Get().Authority(), "--login",
                           "user", "--password-file", "-"}),
                  home.Path(), "secret\n");
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    const std::size_t secured = sent.Err.find("C: STARTTLS\nS: 220 ");
    ASSERT_NE(secured, std::string::npos) << sent.Err;
    const std::size_t session = sent.Err.find("\nTLS: TLSv1.", secured);
    ASSERT_NE(session, std::string::npos) << sent.Err;
    EXPECT_NE(sent.Err.find(", сертификат сервера: CN=", session), std::string::npos) << sent.Err;
    EXPECT_NE(sent.Err.find("C: EHLO ", session), std::string::npos) << sent.Err;
    EXPECT_NE(sent.Err.find("C: AUTH PLAIN ***\n", session), std::string::npos) << sent.Err;
    // "secret", its Base64, and the Base64 of "\0user\0secret".
    for (const char* shown : {"secret", "c2VjcmV0", "AHVzZXIAc2VjcmV0"}) {
        EXPECT_EQ(sent.Err.find(shown), std::string::npos) << shown;
    }
}

TEST(TlsSendTest, AnUntrustedCertificateIsRefusedUntilItsFingerprintIsTrusted) {
    CaptureSmtpServer::TlsOptions tls;
    tls.Start = TlsStart::Implicit;
    tls.Certificate = TestCertificates::Get().SelfSigned();
    const CaptureSmtpServer server(tls);
    const TemporaryFolder home;
    const std::string fingerprint = TestCertificates::Fingerprint(tls.Certificate.Certificate);

    const auto refused = RunSender(Options(server.Port(), Security::ImplicitTls), home.Path());
    EXPECT_EQ(refused.ExitCode, 69);
    EXPECT_NE(refused.Err.find("не заверен доверенным центром сертификации"), std::string::npos)
        << refused.Err;
    EXPECT_NE(refused.Err.find("Отпечаток SHA-256: " + fingerprint), std::string::npos)
        << refused.Err;

    const auto sent = RunSender(
        Options(server.Port(), Security::ImplicitTls, {"--trust-fingerprint", fingerprint}),
        home.Path());
    EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_EQ(server.Messages().size(), 1u);
}

// The server is named, not given by address: its certificate says "localhost" only as its common
// name, which no name check reads.
TEST(TlsSendTest, ACertificateWithoutAltNamesIsIssuedForAnotherName) {
    CaptureSmtpServer::TlsOptions tls;
    tls.Start = TlsStart::Implicit;
    tls.Certificate = TestCertificates::Get().CommonNameOnly();
    const CaptureSmtpServer server(tls);
    const TemporaryFolder home;
    const auto refused = RunSender(
        {"--no-settings", "--server", "localhost", "--port", std::to_string(server.Port()), "--tls",
         std::string(CommandLineWord(Security::ImplicitTls)), "--cafile",
         TestCertificates::Get().Authority(), "--login", "", "--to", "a@example.org"},
        home.Path());
    EXPECT_EQ(refused.ExitCode, 69);
    EXPECT_NE(refused.Err.find("Сертификат сервера выдан для другого имени"), std::string::npos)
        << refused.Err;
    EXPECT_TRUE(server.Messages().empty());
}

}  // namespace
}  // namespace quillpost::testing

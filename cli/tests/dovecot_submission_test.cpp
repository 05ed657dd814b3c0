#include <gtest/gtest.h>

#include "cli/tests/sender_command.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/dovecot_submission_server.h"
#include "test_support/temporary_folder.h"
#include "test_support/test_certificates.h"

namespace quillpost::testing {
namespace {

// quillpost-send against Dovecot's submission service as Debian ships it, which holds the
// client to RFC 5321's syntax and relays to a capture server that keeps what it delivers.
class DovecotSubmissionTest : public ::testing::Test {
  protected:
    DovecotSubmissionServer::Options Dovecot() const {
        DovecotSubmissionServer::Options options;
        options.RelayPort = relay_.Port();
        return options;
    }

    ChildProcess::Result Send(uint16_t port, const std::string& mode,
                              const std::vector<std::string>& more = {}) const {
        const std::vector<std::string> options =
            Joined(Joined(ServerOptions(port),
                          {"--tls", mode, "--cafile", TestCertificates::Get().Authority(),
                           "--login", "user@example.org", "--password-file", "-", "--from",
                           "ivan@example.org", "--to", "petr@example.org", "--subject", "Привет"}),
                   more);
        return RunSender(options, home_.Path(), "secret\n");
    }

    const CaptureSmtpServer relay_;
    const TemporaryFolder home_;
};

TEST_F(DovecotSubmissionTest, StartTlsAndSslTlsWithTheLoginDeliver) {
    const DovecotSubmissionServer dovecot(Dovecot());
    const struct {
        uint16_t Port;
        std::string Mode;
    } cases[] = {{dovecot.StartTlsPort(), "starttls"}, {dovecot.ImplicitTlsPort(), "ssl"}};
    for (const auto& c : cases) {
        const auto sent = Send(c.Port, c.Mode, {"--body", "Мир\n." + c.Mode});
        EXPECT_EQ(sent.ExitCode, 0) << c.Mode << ": " << sent.Err << dovecot.Log();
    }
    const auto messages = relay_.Messages();
    ASSERT_EQ(messages.size(), 2u) << dovecot.Log();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].From, "ivan@example.org");
        EXPECT_EQ(messages[i].To, std::vector<std::string>{"petr@example.org"});
        EXPECT_NE(messages[i].Data.find("." + cases[i].Mode), std::string::npos)
            << messages[i].Data;
    }
}

TEST_F(DovecotSubmissionTest, AMessageOverTheSizeLimitIsRefusedWithTheLimitBeforeItsData) {
    DovecotSubmissionServer::Options options = Dovecot();
    options.MaxMailSize = "100k";
    const DovecotSubmissionServer dovecot(options);
    const std::string attachment = home_.Write("large.bin", std::string(200 * 1024, 'x'));
    for (const auto& [port, mode] : {std::pair{dovecot.StartTlsPort(), "starttls"},
                                     std::pair{dovecot.ImplicitTlsPort(), "ssl"}}) {
        const auto refused = Send(port, mode, {"--attach", attachment});
        EXPECT_EQ(refused.ExitCode, 69) << mode << ": " << refused.Err;
        EXPECT_NE(refused.Err.find("больше, чем принимает сервер (102400 байт)"), std::string::npos)
            << mode << ": " << refused.Err;
    }
    EXPECT_TRUE(relay_.Messages().empty());
    EXPECT_LT(dovecot.ReceivedBytes(), 100u * 1024) << dovecot.Log();
}

}  // namespace
}  // namespace quillpost::testing

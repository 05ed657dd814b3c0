// The server's name as the connection uses it: a name typed in Cyrillic is looked up as its
// A-labels (the DNS server of the test knows no other form), and the certificate, issued for the
// A-labels, is checked against them.
#include <gtest/gtest.h>

#include <string>

#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "socket_control/winsock.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "socket_service/winsock/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/fake_dns_server.h"
#include "test_support/test_certificates.h"

namespace quillpost {
namespace {

using testing::CaptureSmtpServer;
using testing::TestCertificates;

TEST(SmtpServerName, ACyrillicNameIsLookedUpAndCheckedAsALabels) {
    CaptureSmtpServer::TlsOptions options;
    options.Start = CaptureSmtpServer::TlsStart::Implicit;
    options.Certificate = TestCertificates::Get().Named("idn");
    const CaptureSmtpServer server(options);
    const testing::FakeDnsServer dns(
        {{"xn--80a1acny.quillpost.test.", {winsock::InetAddr("127.0.0.1")}}});
    ASSERT_TRUE(winsock::UseDnsServersForTesting(dns.Address()));
    for (const std::string name : {"почта.quillpost.test", "ПОЧТА.quillpost.test"}) {
        SMTP smtp;
        testing::SmtpEventLog log(smtp);
        testing::Address(smtp, server.Port());
        smtp.MailServer = name;
        smtp.Security = Security::ImplicitTls;
        smtp.CaFile = TestCertificates::Get().Authority();
        smtp.Send();
        ASSERT_TRUE(testing::RunLoopUntil([&] {
            return smtp.StatusText() == StepText(Step::Closed) &&
                   smtp.Winsock1().State() == sckClosed;
        })) << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(log.Contains("sent")) << name << ::testing::PrintToString(log.Lines());
    }
    EXPECT_EQ(server.Messages().size(), 2u);
}

}  // namespace
}  // namespace quillpost

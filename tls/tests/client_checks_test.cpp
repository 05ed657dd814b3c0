#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "test_support/test_certificates.h"
#include "test_support/tls_server_channel.h"
#include "tls/client_channel.h"
#include "tls/tests/channel_pair.h"

namespace quillpost::tls {
namespace {

using quillpost::testing::TestCertificates;
using quillpost::testing::TlsServerChannel;
using testing::Exchange;
using Pair = TestCertificates::Pair;

struct Handshake {
    std::unique_ptr<Channel> Client;
    TlsServerChannel Server;
};

Handshake Shake(const Pair& certificate, ClientOptions options,
                TlsServerChannel::Versions versions = TlsServerChannel::Versions::Modern) {
    Handshake handshake{MakeClientChannel(options),
                        TlsServerChannel(certificate.Certificate, certificate.Key, versions)};
    Exchange(*handshake.Client, *handshake.Server.Channel);
    return handshake;
}

struct CertificateCase {
    const char* Name;
    Pair (TestCertificates::*Certificate)() const;
    const char* Host;
    FailureKind Expected;  // None: the session opens
};

class CertificateChecks : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(CertificateChecks, ClassifyTheServerCertificate) {
    const CertificateCase& c = GetParam();
    const TestCertificates& certificates = TestCertificates::Get();
    const Pair certificate = (certificates.*c.Certificate)();
    Handshake handshake = Shake(certificate, {c.Host, certificates.Authority(), ""});
    if (c.Expected == FailureKind::None) {
        EXPECT_EQ(handshake.Client->status(), Channel::Status::Open)
            << handshake.Client->failure().Detail;
        return;
    }
    ASSERT_EQ(handshake.Client->status(), Channel::Status::Failed);
    const Failure& failure = handshake.Client->failure();
    EXPECT_EQ(failure.Kind, c.Expected) << failure.Detail;
    EXPECT_EQ(failure.Certificate.Sha256, TestCertificates::Fingerprint(certificate.Certificate));
    EXPECT_NE(failure.Certificate.Subject.find("CN="), std::string::npos);
    EXPECT_NE(failure.Certificate.Issuer.find("CN="), std::string::npos);
    EXPECT_NE(handshake.Server.Channel->status(), Channel::Status::Open);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CertificateChecks,
    ::testing::Values(
        CertificateCase{"GoodByName", &TestCertificates::Good, "localhost", FailureKind::None},
        CertificateCase{"GoodByAddress", &TestCertificates::Good, "127.0.0.1", FailureKind::None},
        CertificateCase{"AddressNotInCertificate", &TestCertificates::Good, "127.0.0.2",
                        FailureKind::OtherName},
        CertificateCase{"NameNotInCertificate", &TestCertificates::Good, "mail.localhost",
                        FailureKind::OtherName},
        CertificateCase{"Expired", &TestCertificates::Expired, "localhost", FailureKind::Expired},
        CertificateCase{"OtherName", &TestCertificates::OtherName, "localhost",
                        FailureKind::OtherName},
        CertificateCase{"NameOnlyInTheCommonName", &TestCertificates::CommonNameOnly, "localhost",
                        FailureKind::OtherName},
        CertificateCase{"SelfSigned", &TestCertificates::SelfSigned, "localhost",
                        FailureKind::NotTrusted},
        CertificateCase{"UntrustedAuthority", &TestCertificates::Untrusted, "localhost",
                        FailureKind::NotTrusted}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ClientChannel, SendsTheNameButNoAddressAsServerName) {
    const TestCertificates& certificates = TestCertificates::Get();
    Handshake byAddress = Shake(certificates.Good(), {"127.0.0.1", certificates.Authority(), ""});
    ASSERT_EQ(byAddress.Client->status(), Channel::Status::Open);
    EXPECT_EQ(SSL_get_servername(byAddress.Server.Session, TLSEXT_NAMETYPE_host_name), nullptr);
}

TEST(ClientChannel, TheSystemStoreDoesNotKnowTheTestAuthority) {
    Handshake handshake = Shake(TestCertificates::Get().Good(), {"localhost", "", ""});
    ASSERT_EQ(handshake.Client->status(), Channel::Status::Failed);
    EXPECT_EQ(handshake.Client->failure().Kind, FailureKind::NotTrusted);
}

TEST(ClientChannel, ATrustedFingerprintIsAcceptedWhateverElseFails) {
    const TestCertificates& certificates = TestCertificates::Get();
    for (const Pair& pair : {certificates.SelfSigned(), certificates.Expired(),
                             certificates.OtherName(), certificates.Untrusted()}) {
        const std::string fingerprint = TestCertificates::Fingerprint(pair.Certificate);
        Handshake handshake = Shake(pair, {"localhost", "", fingerprint});
        EXPECT_EQ(handshake.Client->status(), Channel::Status::Open)
            << pair.Certificate << ": " << handshake.Client->failure().Detail;
    }
}

TEST(ClientChannel, AnotherCertificateThanTheTrustedOneIsStillRefused) {
    const TestCertificates& certificates = TestCertificates::Get();
    const std::string trusted =
        TestCertificates::Fingerprint(certificates.SelfSigned().Certificate);
    Handshake handshake = Shake(certificates.Untrusted(), {"localhost", "", trusted});
    ASSERT_EQ(handshake.Client->status(), Channel::Status::Failed);
    EXPECT_EQ(handshake.Client->failure().Kind, FailureKind::NotTrusted);
}

TEST(ClientChannel, AServerOfOnlyTls10IsTooOld) {
    const TestCertificates& certificates = TestCertificates::Get();
    Handshake handshake = Shake(certificates.Good(), {"localhost", certificates.Authority(), ""},
                                TlsServerChannel::Versions::OnlyTls10);
    ASSERT_EQ(handshake.Client->status(), Channel::Status::Failed);
    EXPECT_EQ(handshake.Client->failure().Kind, FailureKind::ProtocolTooOld)
        << handshake.Client->failure().Detail;
}

TEST(ClientChannel, AnUnreadableAuthorityFileFailsBeforeAnythingIsSent) {
    auto client = MakeClientChannel({"localhost", "/nonexistent/ca.pem", ""});
    EXPECT_EQ(client->status(), Channel::Status::Failed);
    EXPECT_EQ(client->failure().Kind, FailureKind::CaFileUnreadable);
    EXPECT_EQ(client->OutgoingSize(), 0u);
}

}  // namespace
}  // namespace quillpost::tls

// Encrypted submission against a real server (aiosmtpd with the test certificates) and scripted
// servers for what no real server does: leaving STARTTLS out, injecting a reply after its 220,
// offering only TLS 1.0, changing its capabilities after the handshake.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/ansi_text.h"
#include "mail_sender/secure_failure_text.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/tests/smtp_event_log.h"
#include "mail_sender/tests/smtp_test_message.h"
#include "message/base64.h"
#include "message/base64_helpers.h"
#include "socket_control/winsock.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "socket_service/winsock/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/fake_dns_server.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"
#include "test_support/test_certificates.h"
#include "test_support/wire_tap.h"

namespace quillpost {
namespace {

using testing::CaptureSmtpServer;
using testing::RunLoopUntil;
using testing::ScriptedSmtpServer;
using testing::SmtpEventLog;
using testing::TemporaryFolder;
using testing::TestCertificates;
using testing::WireTap;
using TlsStart = CaptureSmtpServer::TlsStart;

constexpr Security kStartTls = Security::StartTls;
constexpr Security kSslTls = Security::ImplicitTls;
const std::string kLogin = "почтальон";
const std::string kPassword = "пароль-секрет";

// The message of testing::Address, encrypted as `security` says and checked against the test CA.
void Address(SMTP& smtp, uint16_t port, Security security) {
    testing::Address(smtp, port);
    smtp.Security = security;
    smtp.CaFile = TestCertificates::Get().Authority();
}

bool Ended(SMTP& smtp) {
    return RunLoopUntil([&] {
        return smtp.StatusText() == StepText(Step::Closed) &&
               (smtp.Winsock1().State() == sckClosed || smtp.Winsock1().State() == sckError);
    });
}

// Everything a listener on the wire could read of the credentials, in any form the client uses.
std::vector<std::string> CredentialForms() {
    auto base64 = [](std::string_view text) {
        const Bytes encoded = EncodeBase64(Bytes(text.begin(), text.end()));
        return std::string(encoded.begin(), encoded.end());
    };
    // The commands in full: a bare "AUTH" turns up by chance in megabytes of ciphertext.
    return {
        kPassword,   base64(kPassword), base64(std::string(1, '\0') + kLogin + '\0' + kPassword),
        kLogin,      base64(kLogin),    "AUTH PLAIN",
        "AUTH LOGIN"};
}

struct Submission {
    const char* Name;
    TlsStart Start;
    bool OnlyLogin;
    const char* Mechanism;
};

class SmtpTlsSubmission : public ::testing::TestWithParam<Submission> {};

// An address in UTF-8 over either encrypted mode: SMTPUTF8 is asked of the capabilities that
// come after the handshake.
TEST(SmtpTlsUtf8Address, GoesOutOnlyWhereTheServerOffersSmtpUtf8) {
    for (const TlsStart start : {TlsStart::StartTls, TlsStart::Implicit}) {
        for (const bool offered : {true, false}) {
            CaptureSmtpServer::TlsOptions options;
            options.Start = start;
            options.SmtpUtf8 = offered;
            const CaptureSmtpServer server(options);
            SMTP smtp;
            SmtpEventLog log(smtp);
            Address(smtp, server.Port(), start == TlsStart::StartTls ? kStartTls : kSslTls);
            smtp.MailTo = "мария@пример.рф";
            smtp.Send();
            ASSERT_TRUE(Ended(smtp)) << ::testing::PrintToString(log.Lines());
            const auto messages = server.Messages();
            if (offered) {
                EXPECT_TRUE(log.Contains("sent")) << ::testing::PrintToString(log.Lines());
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_TRUE(messages[0].Encrypted);
                EXPECT_EQ(messages[0].To, std::vector<std::string>{"мария@xn--e1afmkfd.xn--p1ai"});
            } else {
                EXPECT_TRUE(
                    log.Contains("error: Не удалось отправить письмо: этот сервер не "
                                 "принимает адрес «мария@пример.рф» (он не поддерживает "
                                 "SMTPUTF8)."))
                    << ::testing::PrintToString(log.Lines());
                EXPECT_TRUE(messages.empty());
            }
        }
    }
}

TEST_P(SmtpTlsSubmission, ArrivesWholeWithTheCredentialsNeverInClear) {
    const Submission& submission = GetParam();
    CaptureSmtpServer::TlsOptions options;
    options.Start = submission.Start;
    options.OnlyLogin = submission.OnlyLogin;
    options.Login = kLogin;
    options.Password = kPassword;
    const CaptureSmtpServer server(options);
    WireTap tap(server.Port());
    const TemporaryFolder folder;
    std::string attachment(20 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < attachment.size(); ++i) {
        attachment[i] = static_cast<char>(i * 7919 >> 8);
    }
    const std::string path = folder.Write("large.bin", attachment);

    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, tap.Port(), submission.Start == TlsStart::StartTls ? kStartTls : kSslTls);
    smtp.AuthLogin = kLogin;
    smtp.AuthPassword = kPassword;
    smtp.Attachments = {path};
    ASSERT_EQ(smtp.PrepareMessage(), std::nullopt);
    const std::size_t composed = smtp.MessageText().size();
    smtp.Send();
    ASSERT_TRUE(Ended(smtp)) << ::testing::PrintToString(log.Lines());
    ASSERT_TRUE(log.Contains("sent")) << ::testing::PrintToString(log.Lines());

    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Encrypted);
    EXPECT_EQ(messages[0].Mechanism, submission.Mechanism);
    // PLAIN carries UTF-8 (RFC 4616); LOGIN the code page, as the plain dialogue does.
    const bool plain = std::string(submission.Mechanism) == "PLAIN";
    EXPECT_EQ(messages[0].Login, plain ? kLogin : ToAnsi(kLogin));
    EXPECT_EQ(messages[0].Password, plain ? kPassword : ToAnsi(kPassword));
    EXPECT_TRUE(messages[0].Greeting.starts_with("ehlo ")) << messages[0].Greeting;
    EXPECT_EQ(messages[0].To, (std::vector<std::string>{"first@mail.test", "second@mail.test"}));
    EXPECT_EQ(messages[0].Data.size(), composed + 2);  // and the empty line before the final "."
    const Bytes codes = EncodeBase64(
        std::span(reinterpret_cast<const uint8_t*>(attachment.data()), attachment.size()));
    EXPECT_NE(messages[0].Data.find(WrapLines(std::string(codes.begin(), codes.end()))),
              std::string::npos);

    const std::string wire = tap.ClientBytes();
    for (const std::string& secret : CredentialForms()) {
        EXPECT_EQ(wire.find(secret), std::string::npos) << secret;
    }
    if (submission.Start == TlsStart::StartTls) {
        EXPECT_TRUE(wire.starts_with("EHLO ")) << wire.substr(0, 40);
        EXPECT_NE(wire.find("\r\nSTARTTLS\r\n\x16\x03"), std::string::npos);
    } else {
        EXPECT_TRUE(wire.starts_with("\x16\x03")) << "a TLS handshake record first";
    }

    std::vector<std::string> steps = log.After("status: ");
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    const std::vector<std::string> expectedStart =
        submission.Start == TlsStart::StartTls
            ? std::vector<std::string>{"[1/9] Идентификация", "[1/9] Запрос шифрования",
                                       "[1/9] Установка защищённого соединения",
                                       "[1/9] Идентификация", "[2/9] Авторизация"}
            : std::vector<std::string>{"[1/9] Установка защищённого соединения",
                                       "[1/9] Идентификация", "[2/9] Авторизация"};
    ASSERT_GE(steps.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + expectedStart.size()),
              expectedStart);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SmtpTlsSubmission,
    ::testing::Values(Submission{"StartTlsPlain", TlsStart::StartTls, false, "PLAIN"},
                      Submission{"StartTlsLogin", TlsStart::StartTls, true, "LOGIN"},
                      Submission{"ImplicitPlain", TlsStart::Implicit, false, "PLAIN"},
                      Submission{"ImplicitLogin", TlsStart::Implicit, true, "LOGIN"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct Refusal {
    const char* Name;
    TestCertificates::Pair (TestCertificates::*Certificate)() const;
    TlsStart Start;
    const char* Reason;  // a part of the error text
};

class SmtpTlsRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SmtpTlsRefusal, ACertificateThatFailsItsChecksEndsTheDialogue) {
    const Refusal& refusal = GetParam();
    CaptureSmtpServer::TlsOptions options;
    options.Start = refusal.Start;
    options.Certificate = (TestCertificates::Get().*refusal.Certificate)();
    const CaptureSmtpServer server(options);
    WireTap tap(server.Port());

    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, tap.Port(), refusal.Start == TlsStart::StartTls ? kStartTls : kSslTls);
    smtp.AuthLogin = kLogin;
    smtp.AuthPassword = kPassword;
    smtp.Send();
    ASSERT_TRUE(Ended(smtp)) << ::testing::PrintToString(log.Lines());

    const std::vector<std::string> errors = log.After("error: ");
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(errors[0].find(refusal.Reason), std::string::npos) << errors[0];
    const std::string fingerprint = TestCertificates::Fingerprint(options.Certificate.Certificate);
    EXPECT_NE(errors[0].find("Отпечаток SHA-256: " + fingerprint), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Кому выдан: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Кем выдан: "), std::string::npos) << errors[0];
    EXPECT_EQ(smtp.Winsock1().TlsFailure().Certificate.Sha256, fingerprint);
    EXPECT_FALSE(log.Contains("sent"));
    EXPECT_TRUE(server.Messages().empty());

    // Nothing but the handshake went after the certificate was refused.
    const std::string wire = tap.ClientBytes();
    for (const std::string& secret : CredentialForms()) {
        EXPECT_EQ(wire.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(wire.find("MAIL FROM"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, SmtpTlsRefusal,
    ::testing::Values(Refusal{"Expired", &TestCertificates::Expired, TlsStart::Implicit,
                              "Срок действия сертификата сервера истёк"},
                      Refusal{"OtherName", &TestCertificates::OtherName, TlsStart::StartTls,
                              "Сертификат сервера выдан для другого имени"},
                      Refusal{"SelfSigned", &TestCertificates::SelfSigned, TlsStart::Implicit,
                              "не заверен доверенным центром сертификации"},
                      Refusal{"UntrustedAuthority", &TestCertificates::Untrusted,
                              TlsStart::StartTls, "не заверен доверенным центром сертификации"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SmtpTls, ATrustedFingerprintIsAcceptedAndAnotherRefused) {
    CaptureSmtpServer::TlsOptions options;
    options.Start = TlsStart::Implicit;
    options.Certificate = TestCertificates::Get().SelfSigned();
    const CaptureSmtpServer server(options);
    const std::string trusted = TestCertificates::Fingerprint(options.Certificate.Certificate);
    const std::string other =
        TestCertificates::Fingerprint(TestCertificates::Get().Untrusted().Certificate);

    for (const std::string& fingerprint : {trusted, other}) {
        SMTP smtp;
        SmtpEventLog log(smtp);
        Address(smtp, server.Port(), kSslTls);
        smtp.CaFile.clear();  // the system's store, which knows no test certificate
        smtp.TrustedCertificate = fingerprint;
        smtp.Send();
        ASSERT_TRUE(Ended(smtp)) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(log.Contains("sent"), fingerprint == trusted)
            << ::testing::PrintToString(log.Lines());
    }
    EXPECT_EQ(server.Messages().size(), 1u);
}

// TLS from the first byte is asked again of each address tried: the first refuses.
TEST(SmtpTls, ImplicitTlsGoesThroughTheHostsNextAddress) {
    CaptureSmtpServer::TlsOptions options;
    options.Start = TlsStart::Implicit;
    options.Certificate = TestCertificates::Get().SelfSigned();
    const CaptureSmtpServer server(options);
    const testing::FakeDnsServer dns(
        {{"two.quillpost.test.",
          {winsock::InetAddr("127.0.0.2"), winsock::InetAddr("127.0.0.1")}}});
    ASSERT_TRUE(winsock::UseDnsServersForTesting(dns.Address()));
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port(), kSslTls);
    smtp.MailServer = "two.quillpost.test";
    smtp.TrustedCertificate = TestCertificates::Fingerprint(options.Certificate.Certificate);
    smtp.Send();
    ASSERT_TRUE(Ended(smtp)) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("sent")) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(server.Messages().size(), 1u);
}

// Closed or reset while a 3 MiB message goes out encrypted: one ErrorSend, and the next send on
// the same component goes through.
TEST(SmtpTls, AServerThatLeavesMidMessageEndsTheSendOnce) {
    const TemporaryFolder folder;
    const std::string path = folder.Write("part.bin", std::string(3 << 20, 'q'));
    for (const char* leaving : {"X:", "R:"}) {
        ScriptedSmtpServer server(std::string(R"(
            T: localhost
            S: 220 mail.test
            C: EHLO *
            S: 250 mail.test
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<first@mail.test>
            S: 250 ok
            C: DATA
            S: 354 go
            C: <part>
            )") + leaving);
        SMTP smtp;
        SmtpEventLog log(smtp);
        Address(smtp, server.Port(), kSslTls);
        smtp.MailTo = "first@mail.test";
        smtp.Attachments = {path};
        smtp.Send();
        ASSERT_TRUE(RunLoopUntil([&] {
            return server.Done() && smtp.StatusText() == StepText(Step::Closed);
        })) << server.Transcript()
            << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(server.Matched()) << server.Transcript();
        EXPECT_EQ(log.After("error: ").size(), 1u)
            << leaving << ::testing::PrintToString(log.Lines());
        EXPECT_FALSE(log.Contains("sent"));
        EXPECT_FALSE(smtp.Busy);

        CaptureSmtpServer::TlsOptions options;
        options.Start = TlsStart::Implicit;
        const CaptureSmtpServer next(options);
        Address(smtp, next.Port(), kSslTls);
        smtp.Attachments.clear();
        smtp.Send();
        ASSERT_TRUE(Ended(smtp));
        EXPECT_TRUE(log.Contains("sent")) << ::testing::PrintToString(log.Lines());
    }
}

// A reply that comes after the 220 to STARTTLS in a segment of its own meets the handshake the
// client has begun: refused all the same, and no credential is sent.
TEST(SmtpTls, AReplyInjectedInALaterSegmentEndsTheHandshake) {
    ScriptedSmtpServer server(R"(
        S: 220 mail.test
        C: EHLO *
        S: 250-mail.test<CRLF>250-AUTH PLAIN<CRLF>250 STARTTLS
        C: STARTTLS
        S: 220 go
        S: 250 injected
        T: localhost refused
    )");
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port(), kStartTls);
    smtp.AuthLogin = kLogin;
    smtp.AuthPassword = kPassword;
    smtp.Send();
    ASSERT_TRUE(RunLoopUntil([&] {
        return server.Done() && smtp.StatusText() == StepText(Step::Closed);
    })) << server.Transcript()
        << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    const std::vector<std::string> errors = log.After("error: ");
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Lines());
    // Which of the two depends on whether both replies came in one read.
    EXPECT_TRUE(errors[0].starts_with("Защищённое соединение не установлено") ||
                errors[0].find("лишние данные") != std::string::npos)
        << errors[0];
    EXPECT_FALSE(log.Contains("sent"));
}

// One conversation with a scripted server, and what the client must have said.
struct Scripted {
    const char* Name;
    quillpost::Security Security;
    bool Authenticates;
    const char* Script;
    const char* Error;  // a part of the ErrorSend text, or "" for a message that is sent
};

class SmtpTlsScripted : public ::testing::TestWithParam<Scripted> {};

TEST_P(SmtpTlsScripted, FollowsTheTranscript) {
    const Scripted& c = GetParam();
    ScriptedSmtpServer server(c.Script);
    SMTP smtp;
    SmtpEventLog log(smtp);
    Address(smtp, server.Port(), c.Security);
    smtp.MailTo = "first@mail.test";
    if (c.Authenticates) {
        smtp.AuthLogin = "user";
        smtp.AuthPassword = "secret";
    }
    smtp.Send();
    const bool ended =
        RunLoopUntil([&] { return server.Done() && smtp.StatusText() == StepText(Step::Closed); });
    const std::string transcript = "\nTranscript:\n" + server.Transcript();
    ASSERT_TRUE(ended) << transcript << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(server.Matched()) << transcript;
    const std::vector<std::string> errors = log.After("error: ");
    if (std::string(c.Error).empty()) {
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        EXPECT_TRUE(log.Contains("sent")) << ::testing::PrintToString(log.Lines());
    } else {
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Lines());
        EXPECT_NE(errors[0].find(c.Error), std::string::npos) << errors[0];
        EXPECT_FALSE(log.Contains("sent"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SmtpTlsScripted,
    ::testing::Values(Scripted{"StartTlsLeftOut", kStartTls, true, R"(
            S: 220 mail.test
            C: EHLO *
            S: 250-mail.test<CRLF>250 AUTH PLAIN LOGIN
        )",
                               "не предлагает STARTTLS"},
                      Scripted{"ReplyInjectedAfterTheGoAhead", kStartTls, true, R"(
            S: 220 mail.test
            C: EHLO *
            S: 250-mail.test<CRLF>250 STARTTLS
            C: STARTTLS
            S: 220 go<CRLF>250 injected
        )",
                               "лишние данные вслед за согласием на STARTTLS"},
                      Scripted{"StartTlsRefused", kStartTls, false, R"(
            S: 220 mail.test
            C: EHLO *
            S: 250-mail.test<CRLF>250 STARTTLS
            C: STARTTLS
            S: 454 TLS not available
        )",
                               "454 TLS not available"},
                      Scripted{"OnlyTls10", kSslTls, true, R"(
            T: localhost tls1.0 refused
        )",
                               "устаревшую версию TLS"},
                      // Before the handshake the server offers PLAIN and a small SIZE; after it
                      // only LOGIN and no SIZE: the client forgets the first reply.
                      Scripted{"CapabilitiesForgottenAfterTheHandshake", kStartTls, true, R"(
            S: 220 mail.test
            C: EHLO *
            S: 250-mail.test<CRLF>250-SIZE 10<CRLF>250-AUTH PLAIN<CRLF>250 STARTTLS
            C: STARTTLS
            S: 220 go ahead
            T: localhost
            C: EHLO *
            S: 250-mail.test<CRLF>250 AUTH LOGIN
            C: AUTH LOGIN
            S: 334 VXNlcm5hbWU6
            C: dXNlcg==
            S: 334 UGFzc3dvcmQ6
            C: c2VjcmV0
            S: 235 ok
            C: MAIL FROM:<sender@mail.test>
            S: 250 ok
            C: RCPT TO:<first@mail.test>
            S: 250 ok
            C: DATA
            S: 354 go
            C: <message>
            S: 250 queued
            C: QUIT
            S: 221 bye
        )",
                               ""},
                      Scripted{"SizeCheckedBeforeMailFrom", kSslTls, false, R"(
            T: localhost
            S: 220 mail.test
            C: EHLO *
            S: 250-mail.test<CRLF>250 SIZE 100
        )",
                               "больше, чем принимает сервер (100 байт)"},
                      Scripted{"NoPasswordLoginOffered", kSslTls, true, R"(
            T: localhost
            S: 220 mail.test
            C: EHLO *
            S: 250-mail.test<CRLF>250 AUTH CRAM-MD5
        )",
                               "не предлагает вход по паролю"},
                      Scripted{"PlainWithItsInitialResponse", kSslTls, true, R"(
            T: localhost
            S: 220 mail.test
            C: EHLO *
            S: 250-mail.test<CRLF>250 AUTH LOGIN PLAIN
            C: AUTH PLAIN AHVzZXIAc2VjcmV0
            S: 235 ok
            C: MAIL FROM:<sender@mail.test>
            S: 550 no
        )",
                               "550 no"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quillpost

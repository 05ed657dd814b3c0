#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "test_support/child_process.h"
#include "test_support/temporary_folder.h"
#include "test_support/test_certificates.h"

namespace quillpost::testing {

// A real SMTP server process (aiosmtpd, run by capture_smtp_server.py with Debian's python) on
// 127.0.0.1 with a port the system chooses, for the life of the object. It offers AUTH LOGIN
// without TLS and keeps every message it accepts.
class CaptureSmtpServer {
  public:
    enum class Recipients { Accept, Reject };

    // AUTH LOGIN accepts any login and password; Reject refuses every recipient with a 550 reply.
    explicit CaptureSmtpServer(Recipients recipients = Recipients::Accept);
    // AUTH LOGIN accepts only this login and password, sent in windows-1251.
    CaptureSmtpServer(const std::string& login, const std::string& password);

    // A server that speaks TLS with the certificate: after STARTTLS (which it then requires,
    // offering AUTH only after it) or from the first byte.
    enum class TlsStart { StartTls, Implicit };
    struct TlsOptions {
        TlsStart Start = TlsStart::StartTls;
        TestCertificates::Pair Certificate = TestCertificates::Get().Good();
        bool OnlyLogin = false;  // offer AUTH LOGIN without PLAIN
        std::string Login;       // empty: any login and password (PLAIN's in UTF-8)
        std::string Password;
        long SizeLimit = 33554432;  // the SIZE offered; 0 for none
    };
    explicit CaptureSmtpServer(const TlsOptions& options);

    uint16_t Port() const { return port_; }

    struct Message {
        std::string Greeting;                  // "helo NAME" or "ehlo NAME"
        bool Encrypted = false;                // the message came over TLS
        std::optional<std::string> Mechanism;  // without AUTH: nullopt
        std::optional<std::string> Login;      // without AUTH: nullopt
        std::optional<std::string> Password;   // without AUTH: nullopt
        std::string From;
        std::vector<std::string> To;
        std::string Data;  // the bytes after DATA as received, dot-stuffing undone
    };
    // The messages accepted so far, in order. A message is there before its reply goes out, so a
    // client that has its reply finds it; nothing here waits.
    std::vector<Message> Messages() const;

  private:
    explicit CaptureSmtpServer(const std::vector<std::string>& options);

    TemporaryFolder folder_;
    ChildProcess process_;
    uint16_t port_ = 0;
};

}  // namespace quillpost::testing

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "test_support/child_process.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {

// Dovecot's submission service (Debian's dovecot-submissiond) as an instance of its own on
// 127.0.0.1 for the life of the object: its configuration, base_dir, state_dir and log in a
// temporary folder, one passwd-file user, the good test certificate for STARTTLS and SSL/TLS, and
// every message relayed to an SMTP server on 127.0.0.1 (a CaptureSmtpServer, which keeps it).
class DovecotSubmissionServer {
  public:
    struct Options {
        uint16_t RelayPort = 0;  // the SMTP server on 127.0.0.1 that the messages go on to
        std::string Login = "user@example.org";
        std::string Password = "secret";
        std::string MaxMailSize = "40M";  // submission_max_mail_size, offered as SIZE
    };
    // Starts Dovecot and waits until both ports listen; throws with the log when it cannot.
    explicit DovecotSubmissionServer(const Options& options);
    // Stops Dovecot and waits for it to exit.
    ~DovecotSubmissionServer();

    DovecotSubmissionServer(const DovecotSubmissionServer&) = delete;
    DovecotSubmissionServer& operator=(const DovecotSubmissionServer&) = delete;

    uint16_t StartTlsPort() const { return startTlsPort_; }
    uint16_t ImplicitTlsPort() const { return implicitTlsPort_; }
    // Dovecot's log so far, for failure messages.
    std::string Log() const;
    // The bytes Dovecot read from its clients, summed over the sessions it has logged as ended;
    // waits up to ten seconds for the first such line, which comes after the client left.
    uint64_t ReceivedBytes() const;

  private:
    bool TryStart(const Options& options);

    TemporaryFolder folder_;
    std::optional<ChildProcess> process_;
    uint16_t startTlsPort_ = 0;
    uint16_t implicitTlsPort_ = 0;
};

}  // namespace quillpost::testing

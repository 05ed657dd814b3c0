#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/tests/child_process.h"
#include "cli/tests/temporary_folder.h"

namespace quillpost::testing {

// A real SMTP server process (aiosmtpd) on 127.0.0.1 with a free port, started for one test and
// stopped at its end. It accepts AUTH LOGIN without TLS and keeps every message it accepts.
class SmtpCaptureServer {
  public:
    SmtpCaptureServer();

    uint16_t Port() const { return port_; }

    struct Message {
        std::vector<std::string> Envelope;  // "helo NAME" or "ehlo NAME", then "login L",
                                            // "password P", "from A", "to A"...
        std::string Data;                   // the bytes after DATA, dot-stuffing undone
    };
    // The messages accepted so far, in order.
    std::vector<Message> Messages() const;

  private:
    TemporaryFolder folder_;
    ChildProcess process_;
    uint16_t port_ = 0;
};

}  // namespace quillpost::testing

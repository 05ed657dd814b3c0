#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpost::testing {

// One message as the real server received it.
struct CapturedMessage {
    std::string From;
    std::vector<std::string> To;
    std::string Data;  // the data after DATA, as received, without the final "."
};

// A real SMTP server process (aiosmtpd, run by smtp_capture_server.py with Debian's python) on
// 127.0.0.1 with a port the system chooses. It offers AUTH LOGIN without TLS for one login and
// password and captures every message. The process is stopped when this object goes.
class CaptureSmtpServer {
  public:
    CaptureSmtpServer(const std::string& login, const std::string& password);
    ~CaptureSmtpServer();

    CaptureSmtpServer(const CaptureSmtpServer&) = delete;
    CaptureSmtpServer& operator=(const CaptureSmtpServer&) = delete;

    int32_t Port() const { return port_; }

    // The next captured message; nullopt when none comes within a few seconds.
    std::optional<CapturedMessage> NextMessage();

  private:
    std::optional<std::string> ReadLine();

    pid_t process_ = -1;
    int output_ = -1;
    std::string buffered_;
    int32_t port_ = 0;
};

}  // namespace quillpost::testing

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mail_sender/smtp.h"

namespace quillpost::testing {

// What an SMTP component reports, one line an event: "status: <text>", "progress: <text>" (the
// greeting wait's texts), "error: <text>", "sent".
class SmtpEventLog {
  public:
    explicit SmtpEventLog(SMTP& smtp);

    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string> WithoutProgress() const;
    std::vector<std::string> Progress() const;

  private:
    std::vector<std::string> lines_;
};

// Runs the message loop until done() or until the time is up; false when the time ran out.
bool RunLoopUntil(const std::function<bool()>& done, int seconds = 15);

}  // namespace quillpost::testing

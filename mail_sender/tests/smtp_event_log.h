#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mail_sender/smtp.h"
#include "test_support/event_log.h"

namespace quillpost::testing {

// What an SMTP component reports, one line an event: "status: <text>", "progress: <text>" (the
// greeting wait's texts), "error: <text>", "sent".
class SmtpEventLog : public EventLog {
  public:
    explicit SmtpEventLog(SMTP& smtp);

    std::vector<std::string> WithoutProgress() const { return Without("progress: "); }
    // The greeting wait's texts alone, without "progress: ".
    std::vector<std::string> Progress() const { return After("progress: "); }
};

// Runs the message loop until done() or until the time is up; false when the time ran out.
bool RunLoopUntil(const std::function<bool()>& done, int seconds = 15);

}  // namespace quillpost::testing

#pragma once

#include "cli/send_options.h"
#include "mail_sender/smtp.h"

namespace quillpost {

// Sends the message that the filled component describes and runs the message loop until the
// dialogue ends: after Sent, after ErrorSend, or when the connection closes any other way. Every
// StatusChange text is a line on standard error unless quiet; the outcome always is. After the
// end the socket gets a short, bounded time to close gracefully, so that QUIT and its reply go
// through. With ShownOnATerminal and standard error a terminal, the share of the message sent
// is shown there on a line of its own while it goes out. Returns the exit status.
int RunSendDialogue(SMTP& smtp, Progress progress, UploadPercentage percentage);

}  // namespace quillpost

#pragma once

#include "cli/send_options.h"
#include "mail_sender/smtp.h"

namespace quillpost {

// Sends the message that the filled component describes and runs the message loop until the
// dialogue ends in Sent or ErrorSend. Unless quiet, every step is a line on standard error (as
// ProgressLines shows them: one line for a greeting wait that lasts, one "Соединение закрыто");
// a failure always is, with its control characters replaced. After Sent (the server's 250 to the
// message) it returns as soon as the socket has taken QUIT, without waiting for the reply to it,
// within a short bound; after ErrorSend nothing is waited for. With ShownOnATerminal and
// standard error a terminal, the share of the message sent is shown there on a line of its own
// while it goes out. After Sent, the addresses the component's filter left out are named on a line
// of their own, quiet or not (DroppedRecipientsText). Returns the exit status: ExitStatusFor the
// component's Failure(), or success once Sent has come.
int RunSendDialogue(SMTP& smtp, Progress progress, UploadPercentage percentage);

}  // namespace quillpost

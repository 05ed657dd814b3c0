#pragma once

#include "cli/file_inputs.h"
#include "cli/send_options.h"
#include "mail_sender/smtp.h"

namespace quillpost {

// Fills the component exactly as the compose window does before Send: Reset; then MailFromName,
// MailServer, MailServerPort, MailFrom, AuthLogin and AuthPassword, each from the command line,
// else the settings store (unless ignored), else the built-in text; then Security, CaFile and
// TrustedCertificate the same way (the store's "Security" and "TrustedCertificate"); then
// MailPriority, MailSubject, MailBody and MailTo; then each attachment in order. Raises InputError
// when the port text does not give a 32-bit number.
void FillComponent(SMTP& smtp, const SendOptions& options, const FileInputs& inputs);

}  // namespace quillpost

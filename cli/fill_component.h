#pragma once

#include "cli/file_inputs.h"
#include "cli/send_options.h"
#include "mail_sender/smtp.h"

namespace quillpost {

// Fills the component as the compose window does before Send: Reset; the nine send settings
// (settings/send_settings.h), each from the command line, else the settings store (unless
// ignored), else the built-in text, the encryption by the port when neither gives it
// (ChooseSecurityByPort); CaFile from the command line; then MailPriority, MailSubject,
// MailBody, MailTo, MailCc, MailBcc and MailReplyTo; then each attachment in order. Raises
// SettingsError with the window's text when a stored value cannot be used.
void FillComponent(SMTP& smtp, const SendOptions& options, const FileInputs& inputs);

}  // namespace quillpost

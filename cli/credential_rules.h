#pragma once

#include "cli/send_options.h"
#include "mail_sender/smtp.h"

// What keeps the credentials of a send safe, applied once the component is filled.
namespace quillpost {

// Without --tls and a stored "Security", the port chooses the encryption the way the settings
// dialog's port follows its choice: 465 SSL/TLS, 587 STARTTLS (RFC 8314), any other none.
void ChooseSecurityByPort(SMTP& smtp, const SendOptions& options);

// Once the server is chosen (the provider's too), before a send:
// - the stored login and password go only to the stored server (host name compared without
//   regard to case, port and encryption); for another one they are not used, --login and
//   --password-file give them, and a stored login is named on standard error as not used;
// - a stored password that is sealed but does not open stops the send;
// - a password goes out without encryption only when --tls none was given, or the stored
//   settings of this server say "none"; then a warning says so on standard error.
// Raises SettingsError for the unreadable password and InputError for a password in clear, with
// the Russian text, when the send must stop.
void ApplyCredentialRules(SMTP& smtp, const SendOptions& options);

}  // namespace quillpost

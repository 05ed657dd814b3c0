#pragma once

#include "cli/send_options.h"
#include "mail_sender/smtp.h"

namespace quillpost {

// Sets MailServer, MailServerPort and Security for the domain of the filled MailFrom, as the
// settings dialog's "Настроить для …" does: from the provider table, else from the domain's SRV
// records, running the message loop while it waits. Unless quiet, says which server it chose. When
// none is found it prints the Russian text that says so and returns false.
bool SetServerForProvider(SMTP& smtp, Progress progress);

}  // namespace quillpost

#pragma once

#include "mail_sender/smtp.h"

namespace quillpost {

// Probes the server the filled component names (connect, greeting, EHLO, after STARTTLS when
// chosen, QUIT; nothing is sent) and prints on standard output its name, greeting, the
// extensions it offers, the largest message it takes and, over TLS, the protocol version and the
// certificate's subject. A failure is printed on standard error as a send's would be. Keeps a
// Transcript handler the host set. Returns the exit status.
int ShowServerInfo(SMTP& smtp);

}  // namespace quillpost

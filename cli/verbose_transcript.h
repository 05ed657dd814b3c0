#pragma once

#include "mail_sender/smtp.h"

namespace quillpost {

// Shows the component's dialogue on standard error as it goes: "C: " before each line the
// client sends, "S: " before each line of the server, the message as its size and the end of
// data, and the TLS version and the server certificate's subject after the handshake. The
// component has masked the password already; the server's words have their control characters
// replaced.
void ShowTranscript(SMTP& smtp);

}  // namespace quillpost

#pragma once

#include <openssl/ssl.h>

namespace quillpost::tls::detail {

// Makes the system's trusted authorities the context's. False when they cannot be read.
bool LoadSystemTrust(SSL_CTX* context);

}  // namespace quillpost::tls::detail

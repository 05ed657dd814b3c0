#include "tls/detail/system_trust_p.h"

namespace quillpost::tls::detail {

// The distribution's store (ca-certificates), where OpenSSL was built to look.
bool LoadSystemTrust(SSL_CTX* context) {
    return SSL_CTX_set_default_verify_paths(context) == 1;
}

}  // namespace quillpost::tls::detail

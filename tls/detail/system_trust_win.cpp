#include "tls/detail/system_trust_p.h"

#include <windows.h>
// windows.h first: wincrypt.h needs its types.
#include <wincrypt.h>

namespace quillpost::tls::detail {

// OpenSSL does not read the Windows certificate stores: the current user's ROOT store (which
// shows the machine's too) is copied into the context's store, certificate by certificate.
bool LoadSystemTrust(SSL_CTX* context) {
    const HCERTSTORE root = CertOpenSystemStoreW(0, L"ROOT");
    if (root == nullptr) {
        return false;
    }
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    const CERT_CONTEXT* certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(root, certificate)) != nullptr) {
        const unsigned char* der = certificate->pbCertEncoded;
        if (X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded))) {
            // A certificate already in the store, or one OpenSSL cannot use, is passed over.
            X509_STORE_add_cert(store, x509);
            X509_free(x509);
        }
    }
    CertCloseStore(root, 0);
    return true;
}

}  // namespace quillpost::tls::detail

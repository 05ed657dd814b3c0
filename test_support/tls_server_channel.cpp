#include "test_support/tls_server_channel.h"

#include <openssl/ssl.h>

#include <stdexcept>

namespace quillpost::testing {

TlsServerChannel::TlsServerChannel(const std::string& certificate, const std::string& key,
                                   Versions versions) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (versions == Versions::UpToTls12) {
        SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    } else if (versions == Versions::OnlyTls10) {
        // Debian's default security level forbids TLS 1.0 altogether.
        SSL_CTX_set_security_level(context, 0);
        SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(context, TLS1_VERSION);
    }
    if (SSL_CTX_use_certificate_chain_file(context, certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("cannot load " + certificate);
    }
    Session = SSL_new(context);
    SSL_CTX_free(context);
    SSL_set_accept_state(Session);
    Channel = std::make_unique<tls::Channel>(Session);
}

}  // namespace quillpost::testing

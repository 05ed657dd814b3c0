#include "tls/client_channel.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "tls/detail/failure_classification_p.h"
#include "tls/detail/system_trust_p.h"

namespace quillpost::tls {

namespace {

// OpenSSL's own reading of an IPv4 or IPv6 literal, the one it matches the certificate with.
bool IsAddressLiteral(const std::string& host) {
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str());
    ASN1_OCTET_STRING_free(address);
    return address != nullptr;
}

// The trusted fingerprint travels with the session, freed with it.
int FingerprintIndex() {
    static const int index = SSL_get_ex_new_index(
        0, nullptr, nullptr, nullptr, [](void*, void* data, CRYPTO_EX_DATA*, int, long, void*) {
            delete static_cast<std::string*>(data);
        });
    return index;
}

// Accepts the one certificate the user trusts, at whatever depth OpenSSL asks about the chain;
// every other verdict stands.
int VerifyPeer(int preverified, X509_STORE_CTX* store) {
    if (preverified == 1) {
        return 1;
    }
    auto* session =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const auto* trusted =
        static_cast<const std::string*>(SSL_get_ex_data(session, FingerprintIndex()));
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    return trusted != nullptr && leaf != nullptr && detail::SummaryOf(leaf).Sha256 == *trusted ? 1
                                                                                               : 0;
}

struct ContextDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

}  // namespace

std::unique_ptr<Channel> MakeClientChannel(const ClientOptions& options) {
    std::unique_ptr<SSL_CTX, ContextDeleter> context(SSL_CTX_new(TLS_client_method()));
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, VerifyPeer);
    const bool trustLoaded =
        options.CaFile.empty()
            ? detail::LoadSystemTrust(context.get())
            : SSL_CTX_load_verify_file(context.get(), options.CaFile.c_str()) == 1;

    SSL* session = SSL_new(context.get());
    SSL_set_connect_state(session);
    if (const auto trusted = NormalizedFingerprint(options.TrustedFingerprint)) {
        SSL_set_ex_data(session, FingerprintIndex(), new std::string(*trusted));
    }
    if (IsAddressLiteral(options.Host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), options.Host.c_str());
    } else {
        // A name is only ever matched against subjectAltName, never a common name (RFC 9525).
        SSL_set_hostflags(
            session, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
        SSL_set1_host(session, options.Host.c_str());
        SSL_set_tlsext_host_name(session, options.Host.c_str());
    }
    if (!trustLoaded) {
        return std::make_unique<Channel>(
            session, Failure{FailureKind::CaFileUnreadable, options.CaFile, {}});
    }
    return std::make_unique<Channel>(session);
}

}  // namespace quillpost::tls

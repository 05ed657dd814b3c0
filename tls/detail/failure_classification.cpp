#include "tls/detail/failure_classification_p.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace quillpost::tls::detail {

namespace {

FailureKind KindOfVerification(long result) {
    switch (result) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return FailureKind::Expired;
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return FailureKind::OtherName;
        default:
            return FailureKind::NotTrusted;
    }
}

bool IsOldProtocol(int reason) {
    switch (reason) {
        case SSL_R_UNSUPPORTED_PROTOCOL:
        case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        case SSL_R_NO_PROTOCOLS_AVAILABLE:
        case SSL_R_VERSION_TOO_LOW:
            return true;
        default:
            return false;
    }
}

std::string ErrorText(unsigned long code) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// UTF-8 as it stands, not escaped, so that a Cyrillic name reads as itself.
std::string OneLine(X509_NAME* name) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr) {
        return {};
    }
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(length > 0 ? length : 0));
    BIO_free(bio);
    return text;
}

}  // namespace

CertificateSummary SummaryOf(X509* certificate) {
    CertificateSummary summary;
    summary.Subject = OneLine(X509_get_subject_name(certificate));
    summary.Issuer = OneLine(X509_get_issuer_name(certificate));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) == 1) {
        static constexpr char kHex[] = "0123456789abcdef";
        for (unsigned int i = 0; i < length; ++i) {
            summary.Sha256 += kHex[digest[i] >> 4];
            summary.Sha256 += kHex[digest[i] & 15];
        }
    }
    return summary;
}

Failure ClassifyFailure(SSL* session, bool duringHandshake) {
    Failure failure;
    if (STACK_OF(X509)* chain = SSL_get_peer_cert_chain(session); chain && sk_X509_num(chain) > 0) {
        failure.Certificate = SummaryOf(sk_X509_value(chain, 0));
    } else if (X509* peer = SSL_get0_peer_certificate(session)) {
        failure.Certificate = SummaryOf(peer);
    }
    const unsigned long error = ERR_peek_error();
    if (const long verification = SSL_get_verify_result(session);
        duringHandshake && verification != X509_V_OK &&
        ERR_GET_REASON(error) == SSL_R_CERTIFICATE_VERIFY_FAILED) {
        failure.Kind = KindOfVerification(verification);
        failure.Detail = X509_verify_cert_error_string(verification);
        return failure;
    }
    if (IsOldProtocol(ERR_GET_REASON(error))) {
        failure.Kind = FailureKind::ProtocolTooOld;
    } else {
        failure.Kind = duringHandshake ? FailureKind::HandshakeFailed : FailureKind::Broken;
    }
    failure.Detail = error != 0 ? ErrorText(error) : "";
    return failure;
}

}  // namespace quillpost::tls::detail

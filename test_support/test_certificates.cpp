#include "test_support/test_certificates.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <stdexcept>

namespace quillpost::testing {

const TestCertificates& TestCertificates::Get() {
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::Pair TestCertificates::PairOf(const std::string& name) const {
    return {PathOf(name + ".pem"), PathOf(name + ".key")};
}

std::string TestCertificates::Fingerprint(const std::string& certificate) {
    FILE* file = std::fopen(certificate.c_str(), "r");
    if (file == nullptr) {
        throw std::runtime_error("cannot read " + certificate);
    }
    X509* x509 = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(x509, EVP_sha256(), digest, &length);
    X509_free(x509);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace quillpost::testing

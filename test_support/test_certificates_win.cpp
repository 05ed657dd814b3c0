#include <stdexcept>

#include "test_support/test_certificates.h"

namespace quillpost::testing {

TestCertificates::TestCertificates() : folder_(QUILLPOST_CERTIFICATE_FOLDER) {
    if (!std::filesystem::exists(folder_ / "ca.pem")) {
        throw std::runtime_error("the build made no test certificates in " + folder_.string());
    }
}

}  // namespace quillpost::testing

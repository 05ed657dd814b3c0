#include <stdexcept>

#include "test_support/child_process.h"
#include "test_support/test_certificates.h"

namespace quillpost::testing {

TestCertificates::TestCertificates() : made_(std::in_place), folder_(made_->Path()) {
    ChildProcess make({"/bin/sh", QUILLPOST_CERTIFICATE_SCRIPT, folder_.string()}, {});
    const ChildProcess::Result result = make.Finish();
    if (result.ExitCode != 0) {
        throw std::runtime_error("making the test certificates failed: " + result.Err);
    }
}

}  // namespace quillpost::testing

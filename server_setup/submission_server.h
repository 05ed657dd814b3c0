#pragma once

#include <cstdint>
#include <string>

#include "common/security.h"

namespace quillpost {

// Where a mail domain's users hand their mail in.
struct SubmissionServer {
    std::string Host;
    int32_t Port = 0;
    quillpost::Security Security = Security::StartTls;

    bool operator==(const SubmissionServer&) const = default;
};

}  // namespace quillpost

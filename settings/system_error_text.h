#pragma once

#include <string>

namespace quillpost {

// A short Russian description of the errno value, for the messages the user reads.
std::string SystemErrorText(int error);

}  // namespace quillpost

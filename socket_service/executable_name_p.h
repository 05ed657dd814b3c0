#pragma once

#include <string>

namespace quillpost::ws2_32_dll::detail {

// The running executable's file name without its folder and extension, in UTF-8, which names the
// service's two messages; empty when the platform cannot tell.
std::string ExecutableName();

}  // namespace quillpost::ws2_32_dll::detail

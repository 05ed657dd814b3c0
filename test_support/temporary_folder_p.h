#pragma once

#include <filesystem>

namespace quillpost::testing {

// Creates a folder of a new name under the system's temporary folder, readable by the user
// alone. Throws std::runtime_error when it cannot.
std::filesystem::path MakeTemporaryFolder();

}  // namespace quillpost::testing

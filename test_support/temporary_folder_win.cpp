#include <windows.h>

#include <random>
#include <stdexcept>
#include <string>

#include "test_support/temporary_folder_p.h"

namespace quillpost::testing {

// CreateDirectoryW fails for a name that exists: a new random name is tried then.
std::filesystem::path MakeTemporaryFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path = base / ("quillpost-test-" + std::to_string(random()));
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            return path;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

}  // namespace quillpost::testing

#include <cstdlib>
#include <stdexcept>

#include "test_support/temporary_folder_p.h"

namespace quillpost::testing {

std::filesystem::path MakeTemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillpost-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    return pattern;
}

}  // namespace quillpost::testing

#include "cli/process_setup.h"

namespace quillpost {

// Arguments and streams are bytes already; a UTF-8 locale shows them.
std::vector<std::string> SetUpProcess(int argc, char* argv[]) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace quillpost

#include <filesystem>
#include <system_error>

#include "socket_service/executable_name_p.h"

namespace quillpost::ws2_32_dll::detail {

std::string ExecutableName() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.stem().string();
}

}  // namespace quillpost::ws2_32_dll::detail

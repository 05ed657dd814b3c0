#include <windows.h>

#include <filesystem>
#include <string>

#include "socket_service/executable_name_p.h"

namespace quillpost::ws2_32_dll::detail {

std::string ExecutableName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut short: the path is longer
    }
    const std::u8string stem = std::filesystem::path(path).stem().u8string();
    return std::string(stem.begin(), stem.end());
}

}  // namespace quillpost::ws2_32_dll::detail

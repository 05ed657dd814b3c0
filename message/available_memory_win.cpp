#include "message/available_memory.h"

#include <windows.h>

namespace quillpost {

// The physical memory Windows can give without paging out, the standby list included.
std::optional<std::uint64_t> AvailableMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) {
        return std::nullopt;
    }
    return status.ullAvailPhys;
}

}  // namespace quillpost

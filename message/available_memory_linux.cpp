#include "message/available_memory.h"

#include <sys/sysinfo.h>

#include <fstream>
#include <string>

namespace quillpost {

// The kernel's own estimate, MemAvailable of /proc/meminfo, counts the page cache it can drop;
// sysinfo's free memory, the fallback, does not.
std::optional<std::uint64_t> AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    while (meminfo >> key >> kib) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
        meminfo.ignore(256, '\n');
    }
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
}

}  // namespace quillpost

#include "message/local_time_p.h"

namespace quillpost {

// The C runtime's tm has no tm_gmtoff: the offset is the local fields read back as UTC, less the
// moment.
LocalTime ToLocalTime(std::time_t moment) {
    LocalTime local{};
    localtime_s(&local.fields, &moment);
    std::tm asUtc = local.fields;
    local.offsetMinutes = static_cast<int>((_mkgmtime(&asUtc) - moment) / 60);
    return local;
}

}  // namespace quillpost

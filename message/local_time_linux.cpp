#include "message/local_time_p.h"

namespace quillpost {

LocalTime ToLocalTime(std::time_t moment) {
    LocalTime local{};
    localtime_r(&moment, &local.fields);
    local.offsetMinutes = static_cast<int>(local.fields.tm_gmtoff / 60);
    return local;
}

}  // namespace quillpost

#pragma once

#include <ctime>

namespace quillpost {

struct LocalTime {
    std::tm fields;
    // The zone's offset from UTC at that moment, east positive.
    int offsetMinutes;
};

// The moment in the machine's local time zone.
LocalTime ToLocalTime(std::time_t moment);

}  // namespace quillpost

#pragma once

#include <ctime>
#include <string>

namespace quillpost {

// The moment as the date-time of RFC 5322 section 3.3 in the machine's local time zone, with
// English day and month names and the zone's UTC offset at that moment, such as
// "Tue, 22 Dec 2026 03:20:46 +0300". It does not depend on the user's locale.
std::string FormatMessageDate(std::time_t moment);

}  // namespace quillpost

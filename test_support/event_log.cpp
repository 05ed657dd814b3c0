/*
 * Answers questions about the recorded lines by scanning them from the start on each call.
 * Prefixes are compared case-sensitively, and an empty one matches every line; results are copies
 * in the order of the events.
 */
#include "test_support/event_log.h"

#include <algorithm>

namespace quillpost::testing {

bool EventLog::Contains(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

std::size_t EventLog::Count(const std::string& prefix) const {
    return std::count_if(lines_.begin(), lines_.end(),
                         [&](const std::string& line) { return line.starts_with(prefix); });
}

// With the prefix "sent ", the line "sent 5" gives "5"; a line equal to the prefix gives an empty
// string.
std::vector<std::string> EventLog::After(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : lines_) {
        if (line.starts_with(prefix)) {
            lines.push_back(line.substr(prefix.size()));
        }
    }
    return lines;
}

std::vector<std::string> EventLog::Without(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : lines_) {
        if (!line.starts_with(prefix)) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace quillpost::testing

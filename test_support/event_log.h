#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillpost::testing {

// The events of a component under test, one line an event, in the order they came.
class EventLog {
  public:
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(const std::string& line) const;
    // How many lines begin with the prefix.
    std::size_t Count(const std::string& prefix) const;
    // The lines that begin with the prefix, without it.
    std::vector<std::string> After(const std::string& prefix) const;
    // The lines that do not begin with the prefix.
    std::vector<std::string> Without(const std::string& prefix) const;
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

}  // namespace quillpost::testing

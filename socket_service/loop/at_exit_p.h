#pragma once

#include <utility>

namespace quillpost::platform::detail {

// Runs at scope exit, also when a window procedure throws.
template <typename F>
class AtExit {
  public:
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

  private:
    F f_;
};

}  // namespace quillpost::platform::detail

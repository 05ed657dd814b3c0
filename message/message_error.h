#pragma once

#include <stdexcept>

namespace quillpost {

// A message that cannot be composed. what() is the Russian text shown to the user.
class MessageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace quillpost

#pragma once

#include <stdexcept>

namespace quillpost {

// An input of the command could not be used: a file named on the command line cannot be read, or
// a stored setting has no usable value. The text names the input and says why.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace quillpost

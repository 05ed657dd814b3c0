#pragma once

#include <stdexcept>

namespace quillpost {

// An input of the command could not be used: a file named on the command line cannot be read.
// The text names the input and says why.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The message's data cannot be sent as it is: a body that is not in the encoding it should be.
class DataError : public InputError {
  public:
    using InputError::InputError;
};

// A stored setting has no usable value.
class SettingsError : public InputError {
  public:
    using InputError::InputError;
};

}  // namespace quillpost

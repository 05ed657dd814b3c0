#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quillpost {

// An error as the components report it: a number (Windows Sockets numbers for socket errors,
// 6 for an overflow, 40006 for a wrong state), a description and the routine it came from, such as
// "CSocket.Connect" or "ws2_32_dll.RegisterSocket".
struct ErrorRecord {
    int32_t Number = 0;
    std::string Description;
    std::string Source;

    bool operator==(const ErrorRecord&) const = default;
};

// The number and text of the run-time overflow error (a value that does not fit its type).
inline constexpr int32_t kOverflowError = 6;
inline constexpr const char* kOverflowText = "Overflow";

// A raised error record. Methods that "raise" throw it; a method that re-raises with its own
// source catches it and throws a copy with Source replaced.
class RaisedError : public std::runtime_error {
  public:
    explicit RaisedError(ErrorRecord record);

    const ErrorRecord& Record() const { return record_; }

  private:
    ErrorRecord record_;
};

[[noreturn]] void Raise(int32_t number, std::string description, std::string source);

// The record that routines reporting "failure plus error record" fill instead of raising.
// One per thread, like the platform's last-error value.
ErrorRecord& LastErrorRecord();

}  // namespace quillpost

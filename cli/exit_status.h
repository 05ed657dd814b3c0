#pragma once

#include "cli/input_error.h"
#include "mail_sender/send_failure_kind.h"

// The exit statuses of quillpost-send, those of sysexits.h that mail queues and scripts act on:
// 75 says that trying again later may succeed, the others that it will not without a change.
namespace quillpost {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitUsage = 64;             // bad command line
inline constexpr int kExitDataError = 65;         // bad message data: body encoding, an address
inline constexpr int kExitNoInput = 66;           // an input file missing or unreadable
inline constexpr int kExitUnavailable = 69;       // a permanent refusal, a refused certificate
inline constexpr int kExitOutputError = 74;       // standard output could not be written
inline constexpr int kExitTemporaryFailure = 75;  // 4xx, refused or lost connection, time limit
inline constexpr int kExitNoPermission = 77;      // authentication refused
inline constexpr int kExitSettings = 78;          // a stored setting cannot be used

// The exit status for a send that failed so.
int ExitStatusFor(const SendFailure& failure);

// The exit status for an input that could not be used: bad data, a stored setting, else a file.
int ExitStatusFor(const InputError& error);

}  // namespace quillpost

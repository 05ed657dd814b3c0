#pragma once

namespace quillpost {

// The exit statuses of quillpost-send.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the message could not be composed or sent
inline constexpr int kExitUsage = 2;    // bad command line

}  // namespace quillpost

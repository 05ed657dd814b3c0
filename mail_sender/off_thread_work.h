#pragma once

#include <functional>

#include "common/typed_value.h"

namespace quillpost {

// Runs work on a thread of its own while the calling thread keeps handling its messages and the
// host's events (the windows keep painting and taking input, and their handlers run, as in the
// greeting wait); what is waiting is handled at least once, however quick the work. Returns
// work's result once it is done, or throws what work threw. When no thread (or no way to wake the
// loop from it) can be had, work runs on the calling thread.
Bytes RunOffThread(const std::function<Bytes()>& work);

}  // namespace quillpost

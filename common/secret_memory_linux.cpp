#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "common/secret_memory.h"

namespace quillpost {

// A core_pattern that pipes to a handler is not bound by RLIMIT_CORE; a process that is not
// dumpable gets no core at all. LeakSanitizer, though, reads the process through ptrace at exit,
// which such a process refuses, so the sanitized test build keeps the limit alone.
void DisableCoreDumps() {
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
#if !defined(__SANITIZE_ADDRESS__)
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

void Wipe(std::string& text) {
    text.resize(text.capacity());
    explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace quillpost

#include <windows.h>

#include "common/secret_memory.h"

namespace quillpost {

// Windows Error Reporting would write a dump of a crashed process: a crash ends the process at
// once instead, with no dialog and no report.
void DisableCoreDumps() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG {
        TerminateProcess(GetCurrentProcess(), 3);
        return EXCEPTION_EXECUTE_HANDLER;
    });
}

void Wipe(std::string& text) {
    text.resize(text.capacity());
    SecureZeroMemory(text.data(), text.size());
    text.clear();
}

}  // namespace quillpost

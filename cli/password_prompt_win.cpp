#include "cli/password_prompt.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

namespace quillpost {
namespace {

// The console and its mode before the echo went off, for the control handler.
HANDLE gConsole = INVALID_HANDLE_VALUE;
DWORD gSavedMode = 0;

// Returning FALSE hands the event on to the default handler, which ends the process.
BOOL WINAPI RestoreConsoleAndEnd(DWORD) {
    SetConsoleMode(gConsole, gSavedMode);
    return FALSE;
}

}  // namespace

PasswordPrompt::PasswordPrompt(int fd) {
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || GetConsoleMode(console, &mode) == 0) {
        return;
    }
    gConsole = console;
    gSavedMode = mode;
    SetConsoleCtrlHandler(RestoreConsoleAndEnd, TRUE);
    if (SetConsoleMode(console, mode & ~DWORD{ENABLE_ECHO_INPUT}) == 0) {
        return;
    }
    std::fputs("Пароль: ", stderr);
    std::fflush(stderr);
}

PasswordPrompt::~PasswordPrompt() {
    if (gConsole == INVALID_HANDLE_VALUE) {
        return;
    }
    SetConsoleMode(gConsole, gSavedMode);
    SetConsoleCtrlHandler(RestoreConsoleAndEnd, FALSE);
    // The console echoes no line end while its echo is off.
    std::fputs("\n", stderr);
    gConsole = INVALID_HANDLE_VALUE;
}

}  // namespace quillpost

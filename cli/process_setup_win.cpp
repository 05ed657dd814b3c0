#include "cli/process_setup.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "common/utf16_win.h"

namespace quillpost {

// main's argv is in the ANSI code page, which loses every character it lacks: the arguments are
// read again from the UTF-16 command line. Text mode would turn the message's LF into CR LF.
std::vector<std::string> SetUpProcess(int argc, char* argv[]) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    // The console keeps its code page after the program: the user's own is given back at exit.
    static const UINT consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != 0 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit([] { SetConsoleOutputCP(consoleCodePage); });
    }
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf8FromUtf16(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace quillpost

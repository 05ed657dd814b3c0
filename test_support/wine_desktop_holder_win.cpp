// Holds a wine session's desktop for a whole test run: makes a message-only window, which brings
// the session and its desktop up, says "ready" and then waits until the session is ended. Without
// it wine closes the desktop a moment after the last program exits, and a test program that starts
// while it closes finds no desktop for its windows; and the session's own processes, started by a
// test program, would hold that test's output open until the session ends.
#include <windows.h>

#include <cstdio>

int main() {
    if (CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                        nullptr) == nullptr) {
        std::fputs("no window: wine has no desktop\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}

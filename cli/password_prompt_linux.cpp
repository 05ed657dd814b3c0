#include "cli/password_prompt.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>

namespace quillpost {
namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal and its settings before the echo went off, for the signal handler, and the
// signals' actions before the prompt.
int gTerminal = -1;
termios gSaved{};
std::array<struct sigaction, kEndingSignals.size()> gPrevious{};

// SA_RESETHAND has put the default action back; the raised signal comes once this returns.
extern "C" void RestoreTerminalAndEnd(int signal) {
    tcsetattr(gTerminal, TCSANOW, &gSaved);
    raise(signal);
}

}  // namespace

PasswordPrompt::PasswordPrompt(int fd) {
    termios silent{};
    if (isatty(fd) == 0 || tcgetattr(fd, &silent) != 0) {
        return;
    }
    gTerminal = fd;
    gSaved = silent;
    struct sigaction restore {};
    restore.sa_handler = RestoreTerminalAndEnd;
    sigemptyset(&restore.sa_mask);
    restore.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        sigaction(kEndingSignals[i], &restore, &gPrevious[i]);
    }
    silent.c_lflag &= ~(ECHO | ECHOE | ECHOK);
    silent.c_lflag |= ECHONL;
    // Flushing drops what was typed ahead while the echo was still on.
    if (tcsetattr(fd, TCSAFLUSH, &silent) != 0) {
        return;
    }
    std::fputs("Пароль: ", stderr);
    std::fflush(stderr);
}

PasswordPrompt::~PasswordPrompt() {
    if (gTerminal < 0) {
        return;
    }
    tcsetattr(gTerminal, TCSANOW, &gSaved);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        sigaction(kEndingSignals[i], &gPrevious[i], nullptr);
    }
    gTerminal = -1;
}

}  // namespace quillpost

#pragma once

#include <array>
#include <csignal>

namespace quillpost {

// While it lives, a terminal reads a password without showing it: when fd is a terminal, its
// echo is turned off (the line end still shows) and "Пароль: " is written on standard error.
// The terminal is restored when the object goes, and also when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT end the process meanwhile. Does nothing when fd is no terminal. One at a time.
class PasswordPrompt {
  public:
    explicit PasswordPrompt(int fd);
    ~PasswordPrompt();

    PasswordPrompt(const PasswordPrompt&) = delete;
    PasswordPrompt& operator=(const PasswordPrompt&) = delete;

  private:
    static constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    std::array<struct sigaction, kEndingSignals.size()> previous_{};
};

}  // namespace quillpost

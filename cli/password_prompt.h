#pragma once

namespace quillpost {

// While it lives, a terminal reads a password without showing it: when fd is a terminal, its
// echo is turned off (the line end still shows) and "Пароль: " is written on standard error.
// The terminal is restored when the object goes, and also when the process is ended meanwhile
// (SIGINT, SIGTERM, SIGHUP or SIGQUIT; on Windows Ctrl+C, Ctrl+Break or the console closing).
// Does nothing when fd is no terminal. One at a time.
class PasswordPrompt {
  public:
    explicit PasswordPrompt(int fd);
    ~PasswordPrompt();

    PasswordPrompt(const PasswordPrompt&) = delete;
    PasswordPrompt& operator=(const PasswordPrompt&) = delete;
};

}  // namespace quillpost

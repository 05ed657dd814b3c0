#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quillpost {

// The progress lines of a send on standard error, as a script's log should read them: the
// dialogue's steps, one line for a greeting wait that lasts (not one a pass), and one
// "Соединение закрыто" however often the component sets it. Every text has its control characters
// replaced (it may carry the server's words).
class ProgressLines {
  public:
    // The greeting wait is timed from here.
    ProgressLines();

    // A StatusChange text; waitPass says it is a pass of the greeting wait.
    void Show(const std::string& text, bool waitPass);

    // A line of its own, whatever came before.
    static void Print(std::string_view text);

  private:
    std::chrono::steady_clock::time_point Start_;
    bool WaitShown_ = false;
    bool ClosedShown_ = false;
};

}  // namespace quillpost

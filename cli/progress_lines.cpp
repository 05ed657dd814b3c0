#include "cli/progress_lines.h"

#include <cstdio>

#include "cli/terminal_text.h"
#include "mail_sender/smtp_dialogue.h"

namespace quillpost {
namespace {

constexpr std::string_view kWaitLine = "Подключение к серверу. Ожидается ответ...";

// A greeting that comes within this needs no line of its own.
constexpr std::chrono::seconds kWaitWorthALine{1};

}  // namespace

ProgressLines::ProgressLines() : Start_(std::chrono::steady_clock::now()) {}

void ProgressLines::Show(const std::string& text, bool waitPass) {
    if (waitPass) {
        if (!WaitShown_ && std::chrono::steady_clock::now() - Start_ >= kWaitWorthALine) {
            WaitShown_ = true;
            Print(kWaitLine);
        }
        return;
    }
    if (text == StepText(Step::Closed)) {
        if (ClosedShown_) {
            return;
        }
        ClosedShown_ = true;
    }
    Print(text);
}

void ProgressLines::Print(std::string_view text) {
    const std::string shown = TerminalText(text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    if (!shown.ends_with('\n')) {
        std::fputc('\n', stderr);
    }
}

}  // namespace quillpost

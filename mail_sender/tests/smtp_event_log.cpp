#include "mail_sender/tests/smtp_event_log.h"

#include <algorithm>
#include <chrono>

#include "socket_service/message_loop.h"

namespace quillpost::testing {
namespace {

bool IsProgress(const std::string& line) {
    return line.starts_with("progress: ");
}

}  // namespace

SmtpEventLog::SmtpEventLog(SMTP& smtp) {
    smtp.Events.StatusChange = [this](const std::string& text) {
        const bool progress =
            text.find("] Подключение к серверу. Ожидается ответ...") != std::string::npos;
        lines_.push_back((progress ? "progress: " : "status: ") + text);
    };
    smtp.Events.ErrorSend = [this](const std::string& text) { lines_.push_back("error: " + text); };
    smtp.Events.Sent = [this] { lines_.push_back("sent"); };
}

std::vector<std::string> SmtpEventLog::WithoutProgress() const {
    std::vector<std::string> lines;
    for (const std::string& line : lines_) {
        if (!IsProgress(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> SmtpEventLog::Progress() const {
    std::vector<std::string> lines;
    for (const std::string& line : lines_) {
        if (IsProgress(line)) {
            lines.push_back(line.substr(std::string("progress: ").size()));
        }
    }
    return lines;
}

bool RunLoopUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        platform::RunUntil(done, std::min(left, std::chrono::milliseconds(50)));
    }
    return true;
}

}  // namespace quillpost::testing

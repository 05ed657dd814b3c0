#include "mail_sender/tests/smtp_event_log.h"

#include <algorithm>
#include <chrono>

#include "socket_service/loop/message_loop.h"

namespace quillpost::testing {
SmtpEventLog::SmtpEventLog(SMTP& smtp) {
    smtp.Events.StatusChange = [this](const std::string& text) {
        const bool progress =
            text.find("] Подключение к серверу. Ожидается ответ...") != std::string::npos;
        Add((progress ? "progress: " : "status: ") + text);
    };
    smtp.Events.ErrorSend = [this](const std::string& text) { Add("error: " + text); };
    smtp.Events.Sent = [this] { Add("sent"); };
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

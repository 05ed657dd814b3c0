#include "cli/server_info.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"
#include "cli/send_dialogue.h"
#include "cli/terminal_text.h"

namespace quillpost {
namespace {

// The text of each line of a reply, after its code and the "-" or space.
std::vector<std::string> ReplyLines(std::string_view reply) {
    std::vector<std::string> lines;
    while (!reply.empty()) {
        const std::size_t end = reply.find('\n');
        std::string_view line = reply.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.emplace_back(line.size() > 4 ? line.substr(4) : std::string_view());
        reply = end == std::string_view::npos ? std::string_view() : reply.substr(end + 1);
    }
    return lines;
}

// The server's words may hold control characters.
void PrintLine(const std::string& text) {
    std::puts(TerminalText(text).c_str());
}

}  // namespace

int ShowServerInfo(SMTP& smtp) {
    smtp.Probe = true;
    std::string greeting;
    std::optional<TranscriptEntry> session;
    smtp.Events.Transcript = [&, shown = smtp.Events.Transcript](const TranscriptEntry& entry) {
        if (entry.Kind == TranscriptEntry::Kind::Reply && greeting.empty()) {
            greeting = entry.Text;
        } else if (entry.Kind == TranscriptEntry::Kind::Secured) {
            session = entry;
        }
        if (shown) {
            shown(entry);
        }
    };
    const int status = RunSendDialogue(smtp, Progress::Quiet, UploadPercentage::Hidden);
    if (status != kExitSuccess) {
        return status;
    }
    const std::vector<std::string> ehlo = ReplyLines(smtp.ReplyText());
    const std::vector<std::string> greetingLines = ReplyLines(greeting);
    PrintLine("Сервер: " + (ehlo.empty() ? "" : ehlo.front().substr(0, ehlo.front().find(' '))));
    for (const std::string& line : greetingLines) {
        PrintLine("Приветствие: " + line);
    }
    PrintLine("Возможности:");
    for (std::size_t i = 1; i < ehlo.size(); ++i) {
        PrintLine("    " + ehlo[i]);
    }
    const SmtpCapabilities& offered = smtp.Capabilities();
    PrintLine(!offered.Size ? "Наибольший размер письма: не объявлен (нет SIZE)"
              : offered.SizeLimit
                  ? "Наибольший размер письма: " + std::to_string(*offered.SizeLimit) + " байт"
                  : "Наибольший размер письма: без ограничения (SIZE 0)");
    PrintLine(session ? "TLS: " + session->Text + ", сертификат сервера: " + session->Subject
                      : "TLS: нет, соединение не зашифровано");
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitOutputError;
}

}  // namespace quillpost

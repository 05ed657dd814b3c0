#include "cli/verbose_transcript.h"

#include <string>
#include <string_view>

#include "cli/progress_lines.h"

namespace quillpost {
namespace {

// Each line of text, its line end dropped, after the prefix.
void PrintLines(std::string_view prefix, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        ProgressLines::Print(std::string(prefix) + std::string(line));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

void Print(const TranscriptEntry& entry) {
    switch (entry.Kind) {
        case TranscriptEntry::Kind::Command:
            PrintLines("C: ", entry.Text);
            return;
        case TranscriptEntry::Kind::Reply:
            PrintLines("S: ", entry.Text);
            return;
        case TranscriptEntry::Kind::Message:
            ProgressLines::Print("C: (письмо, " + std::to_string(entry.Bytes) + " байт)");
            ProgressLines::Print("C: .");
            return;
        case TranscriptEntry::Kind::Secured:
            ProgressLines::Print("TLS: " + entry.Text + ", сертификат сервера: " + entry.Subject);
            return;
    }
}

}  // namespace

void ShowTranscript(SMTP& smtp) {
    smtp.Events.Transcript = Print;
}

}  // namespace quillpost

#include "mail_sender/smtp_capabilities.h"

#include <charconv>
#include <vector>

namespace quillpost {
namespace {

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        words.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    return words;
}

void ReadLine(std::string_view line, SmtpCapabilities& capabilities) {
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
        return;
    }
    if (SameWord(words[0], "STARTTLS")) {
        capabilities.StartTls = true;
    } else if (SameWord(words[0], "SMTPUTF8")) {
        capabilities.SmtpUtf8 = true;
    } else if (SameWord(words[0], "AUTH")) {
        for (std::size_t i = 1; i < words.size(); ++i) {
            capabilities.AuthPlain |= SameWord(words[i], "PLAIN");
            capabilities.AuthLogin |= SameWord(words[i], "LOGIN");
        }
    } else if (SameWord(words[0], "PIPELINING")) {
        capabilities.Pipelining = true;
    } else if (SameWord(words[0], "8BITMIME")) {
        capabilities.EightBitMime = true;
    } else if (SameWord(words[0], "SIZE")) {
        capabilities.Size = true;
        if (words.size() < 2) {
            return;
        }
        uint64_t limit = 0;
        const std::string_view digits = words[1];
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), limit);
        if (error == std::errc() && end == digits.data() + digits.size() && limit > 0) {
            capabilities.SizeLimit = limit;
        }
    }
}

}  // namespace

SmtpCapabilities ParseCapabilities(std::string_view ehloReply) {
    SmtpCapabilities capabilities;
    bool first = true;
    while (!ehloReply.empty()) {
        const std::size_t end = ehloReply.find('\n');
        std::string_view line = ehloReply.substr(0, end);
        ehloReply.remove_prefix(end == std::string_view::npos ? ehloReply.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // "250-" or "250 " before each line's text; the first line names the server.
        if (!first && line.size() > 4) {
            ReadLine(line.substr(4), capabilities);
        }
        first = false;
    }
    return capabilities;
}

}  // namespace quillpost

/*
 * Starts a Python SMTP server as a child process and reads back the messages it leaves as numbered
 * files in a temporary folder. The child reports its port as its first output line, so the
 * constructor returns only once that line is read.
 */
#include "cli/tests/smtp_capture_server.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace quillpost::testing {

SmtpCaptureServer::SmtpCaptureServer()
    : process_({"/usr/bin/python3", QUILLPOST_CAPTURE_SERVER_SCRIPT, folder_.Path().string()}, {}) {
    const std::string line = process_.ReadLine();
    port_ = static_cast<uint16_t>(std::stoi(line.empty() ? "0" : line));
    // An empty line, as from a child that exited early, counts as port 0 and ends here with the
    // child's error output.
    if (port_ == 0) {
        throw std::runtime_error("the SMTP server did not start: " + process_.Finish().Err);
    }
}

std::vector<SmtpCaptureServer::Message> SmtpCaptureServer::Messages() const {
    std::vector<Message> messages;
    for (int number = 1;; ++number) {
        const std::filesystem::path base = folder_.Path() / std::to_string(number);
        // Numbers run from 1 without gaps; the first missing envelope ends the list.
        if (!std::filesystem::exists(base.string() + ".envelope")) {
            return messages;
        }
        Message message;
        std::istringstream envelope(ReadFile(base.string() + ".envelope"));
        for (std::string line; std::getline(envelope, line);) {
            message.Envelope.push_back(line);
        }
        message.Data = ReadFile(base.string() + ".eml");
        messages.push_back(std::move(message));
    }
}

}  // namespace quillpost::testing

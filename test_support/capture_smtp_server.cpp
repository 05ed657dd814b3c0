/*
 * Runs an SMTP server script as a child process and reads back what it stores in a temporary
 * folder. The public constructors only translate their settings into command-line options and
 * delegate to the private one, which starts the script and takes the port from its first line of
 * output. Messages later walks the numbered file pairs in the folder, and ParsedMessage joins each
 * pair into one Message. Folder and process are members in that order, so the folder exists before
 * the script starts and outlives it.
 */
#include "test_support/capture_smtp_server.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace quillpost::testing {
namespace {

std::vector<std::string> ServerArguments(const std::filesystem::path& folder,
                                         const std::vector<std::string>& options) {
    // The interpreter is given by its full path because ChildProcess starts programs without
    // searching PATH.
    std::vector<std::string> arguments{"/usr/bin/python3", QUILLPOST_CAPTURE_SERVER_SCRIPT,
                                       folder.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An empty rest is still a value: "login " gives an empty login, while a line without the prefix
// gives nullopt.
std::optional<std::string> After(const std::string& line, const std::string& prefix) {
    if (!line.starts_with(prefix)) {
        return std::nullopt;
    }
    return line.substr(prefix.size());
}

CaptureSmtpServer::Message ParsedMessage(const std::string& envelope, std::string data) {
    CaptureSmtpServer::Message message;
    std::istringstream lines(envelope);
    // The first line is taken as the greeting whatever it says; the others are told apart by
    // prefix, and unknown ones are skipped.
    std::getline(lines, message.Greeting);
    for (std::string line; std::getline(lines, line);) {
        if (line == "tls yes") {
            message.Encrypted = true;
        } else if (auto mechanism = After(line, "mechanism ")) {
            message.Mechanism = std::move(mechanism);
        } else if (auto login = After(line, "login ")) {
            message.Login = std::move(login);
        } else if (auto password = After(line, "password ")) {
            message.Password = std::move(password);
        } else if (auto from = After(line, "from ")) {
            message.From = std::move(*from);
        } else if (auto to = After(line, "to ")) {
            message.To.push_back(std::move(*to));
        }
    }
    message.Data = std::move(data);
    return message;
}

}  // namespace

CaptureSmtpServer::CaptureSmtpServer(Recipients recipients)
    : CaptureSmtpServer(recipients == Recipients::Reject
                            ? std::vector<std::string>{"--reject-recipients"}
                            : std::vector<std::string>{}) {}

CaptureSmtpServer::CaptureSmtpServer(const std::string& login, const std::string& password)
    : CaptureSmtpServer(std::vector<std::string>{"--login", login, "--password", password}) {}

namespace {

std::vector<std::string> TlsArguments(const CaptureSmtpServer::TlsOptions& options) {
    std::vector<std::string> arguments{
        "--tls",
        options.Start == CaptureSmtpServer::TlsStart::StartTls ? "starttls" : "implicit",
        "--certificate",
        options.Certificate.Certificate,
        "--key",
        options.Certificate.Key,
        "--size-limit",
        std::to_string(options.SizeLimit)};
    if (options.OnlyLogin) {
        arguments.push_back("--only-login");
    }
    // Without a login the password is left out too.
    if (!options.Login.empty()) {
        arguments.insert(arguments.end(),
                         {"--login", options.Login, "--password", options.Password});
    }
    return arguments;
}

}  // namespace

CaptureSmtpServer::CaptureSmtpServer(const TlsOptions& options)
    : CaptureSmtpServer(TlsArguments(options)) {}

CaptureSmtpServer::CaptureSmtpServer(const std::vector<std::string>& options)
    : process_(ServerArguments(folder_.Path(), options), {}) {
    // An empty line, from an early end or a timeout, becomes port 0, so one check covers both;
    // Finish then collects the error output for the exception.
    const std::string line = process_.ReadLine();
    port_ = static_cast<uint16_t>(std::stoi(line.empty() ? "0" : line));
    if (port_ == 0) {
        throw std::runtime_error("the SMTP server did not start: " + process_.Finish().Err);
    }
}

std::vector<CaptureSmtpServer::Message> CaptureSmtpServer::Messages() const {
    std::vector<Message> messages;
    // Numbering starts at 1 and the first missing envelope ends the list, so messages behind a gap
    // would not be seen.
    for (int number = 1;; ++number) {
        const std::string base = folder_.PathOf(std::to_string(number));
        if (!std::filesystem::exists(base + ".envelope")) {
            return messages;
        }
        messages.push_back(ParsedMessage(ReadFile(base + ".envelope"), ReadFile(base + ".eml")));
    }
}

}  // namespace quillpost::testing

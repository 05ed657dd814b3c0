#include "mail_sender/tests/capture_smtp_server.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "mail_sender/base64.h"

extern char** environ;

namespace quillpost::testing {
namespace {

constexpr int kReadTimeoutMs = 10000;

}  // namespace

CaptureSmtpServer::CaptureSmtpServer(const std::string& login, const std::string& password) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("no pipe for the SMTP server");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::string python = "/usr/bin/python3";
    std::string script = SMTP_CAPTURE_SERVER_SCRIPT;
    std::string loginArgument = login;
    std::string passwordArgument = password;
    char* arguments[] = {python.data(), script.data(), loginArgument.data(),
                         passwordArgument.data(), nullptr};
    const int spawned =
        posix_spawn(&process_, python.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (spawned != 0) {
        process_ = -1;
        throw std::runtime_error("the SMTP server cannot be started");
    }
    const std::optional<std::string> port = ReadLine();
    if (!port) {
        throw std::runtime_error("the SMTP server did not say its port");
    }
    port_ = std::stoi(*port);
}

CaptureSmtpServer::~CaptureSmtpServer() {
    if (process_ > 0) {
        kill(process_, SIGTERM);
        waitpid(process_, nullptr, 0);
    }
    close(output_);
}

std::optional<std::string> CaptureSmtpServer::ReadLine() {
    for (;;) {
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        pollfd entry{output_, POLLIN, 0};
        char chunk[65536];
        const ssize_t n =
            poll(&entry, 1, kReadTimeoutMs) == 1 ? read(output_, chunk, sizeof chunk) : -1;
        if (n <= 0) {
            return std::nullopt;
        }
        buffered_.append(chunk, n);
    }
}

std::optional<CapturedMessage> CaptureSmtpServer::NextMessage() {
    CapturedMessage message;
    for (;;) {
        const std::optional<std::string> line = ReadLine();
        if (!line) {
            return std::nullopt;
        }
        if (*line == "END") {
            return message;
        }
        if (line->starts_with("FROM ")) {
            message.From = line->substr(5);
        } else if (line->starts_with("TO ")) {
            message.To.push_back(line->substr(3));
        } else if (line->starts_with("DATA ")) {
            const Bytes data = DecodeBase64(StringToBytes(line->substr(5)));
            message.Data.assign(data.begin(), data.end());
        }
    }
}

}  // namespace quillpost::testing

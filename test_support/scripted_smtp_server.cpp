#include "test_support/scripted_smtp_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "test_support/loopback_address.h"

namespace quillpost::testing {
namespace {

// Long enough for a client that waits out its whole greeting wait.
constexpr int kReadTimeoutMs = 10000;
// Pause between two server lines, so that the client reads each as an arrival of its own.
constexpr auto kArrivalGap = std::chrono::milliseconds(30);

bool WaitReadable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, kReadTimeoutMs) == 1;
}

std::string Visible(std::string_view text) {
    std::string shown;
    for (char c : text) {
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else {
            shown += c;
        }
    }
    return shown;
}

bool LineMatches(std::string_view expected, std::string_view line) {
    if (!expected.empty() && expected.back() == '*') {
        return line.starts_with(expected.substr(0, expected.size() - 1));
    }
    return line == expected;
}

}  // namespace

ScriptedSmtpServer::ScriptedSmtpServer(std::string script)
    : script_(std::move(script)), listener_(BoundLoopbackSocket()) {
    if (listen(listener_, 1) != 0) {
        close(listener_);
        throw std::runtime_error("the scripted server cannot listen");
    }
    port_ = BoundPort(listener_);
    thread_ = std::thread([this] { Play(); });
}

ScriptedSmtpServer::~ScriptedSmtpServer() {
    shutdown(listener_, SHUT_RDWR);  // ends an accept that never got a client
    thread_.join();
    close(listener_);
}

bool ScriptedSmtpServer::Matched() const {
    std::lock_guard lock(mutex_);
    return matched_;
}

std::string ScriptedSmtpServer::Transcript() const {
    std::lock_guard lock(mutex_);
    return transcript_;
}

std::string ScriptedSmtpServer::Message() const {
    std::lock_guard lock(mutex_);
    return message_;
}

void ScriptedSmtpServer::Record(std::string_view line) {
    std::lock_guard lock(mutex_);
    transcript_.append(line).append("\n");
}

void ScriptedSmtpServer::Mismatch(std::string_view what) {
    Record(std::string("!! ") + std::string(what));
    std::lock_guard lock(mutex_);
    matched_ = false;
}

void ScriptedSmtpServer::Play() {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        Mismatch("no client connected");
        done_ = true;
        return;
    }
    std::string_view steps = script_;
    bool open = true;
    while (open && !steps.empty()) {
        const std::size_t end = steps.find('\n');
        std::string_view step = steps.substr(0, end);
        steps = end == std::string_view::npos ? std::string_view() : steps.substr(end + 1);
        if (step.find_first_not_of(' ') != std::string_view::npos) {
            open = Step(connection, step.substr(step.find_first_not_of(' ')));
        }
    }
    if (open) {
        ReadUntilClosed(connection);
    }
    close(connection);
    done_ = true;
}

bool ScriptedSmtpServer::Step(int connection, std::string_view step) {
    const std::string_view text = step.size() > 3 ? step.substr(3) : std::string_view();
    if (step.starts_with("S:")) {
        std::string bytes(text);
        if (!bytes.empty() && bytes.back() == '\\') {
            bytes.pop_back();
        } else {
            bytes += "\r\n";
        }
        Record("S: " + Visible(bytes));
        send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(kArrivalGap);
        return true;
    }
    if (step.starts_with("X:")) {
        Record("X:");
        return false;
    }
    if (step == "C: <message>") {
        std::string data;
        for (std::string line; ReadLine(connection, line);) {
            data += line;
            if (line == ".\r\n") {
                Record("C: <message of " + std::to_string(data.size()) + " bytes>");
                std::lock_guard lock(mutex_);
                message_ = std::move(data);
                return true;
            }
        }
        Mismatch("expected the message, got " + Visible(data) + " and the end");
        return false;
    }
    std::string line;
    if (!ReadLine(connection, line)) {
        Mismatch("expected C: " + std::string(text) + ", got " + Visible(line) + " and the end");
        return false;
    }
    Record("C: " + Visible(line));
    if (!line.ends_with("\r\n") ||
        !LineMatches(text, std::string_view(line).substr(0, line.size() - 2))) {
        Mismatch("expected C: " + std::string(text));
        return false;
    }
    return true;
}

bool ScriptedSmtpServer::ReadLine(int connection, std::string& line) {
    line.clear();
    for (;;) {
        const std::size_t end = received_.find('\n');
        if (end != std::string::npos) {
            line = received_.substr(0, end + 1);
            received_.erase(0, end + 1);
            return true;
        }
        char chunk[65536];
        timedOut_ = !WaitReadable(connection);
        const ssize_t n = timedOut_ ? -1 : recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0) {
            line = std::move(received_);
            received_.clear();
            return false;
        }
        received_.append(chunk, n);
    }
}

void ScriptedSmtpServer::ReadUntilClosed(int connection) {
    std::string line;
    while (ReadLine(connection, line)) {
        Record("C: " + Visible(line));
        Mismatch("the client sent more than the script");
    }
    if (!line.empty()) {
        Record("C: " + Visible(line));
        Mismatch("the client sent more than the script");
    }
    if (timedOut_) {
        Mismatch("the client did not close the connection");
    }
}

}  // namespace quillpost::testing

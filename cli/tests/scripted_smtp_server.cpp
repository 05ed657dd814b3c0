#include "cli/tests/scripted_smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillpost::testing {
namespace {

constexpr int kPatienceMs = 20000;

bool WaitReadable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, kPatienceMs) == 1;
}

}  // namespace

ScriptStep S(std::string text) {
    return {ScriptStep::Kind::ServerSends, std::move(text)};
}
ScriptStep C(std::string start) {
    return {ScriptStep::Kind::ClientSends, std::move(start)};
}
ScriptStep Data() {
    return {ScriptStep::Kind::ClientData, {}};
}
ScriptStep X() {
    return {ScriptStep::Kind::ServerCloses, {}};
}

ScriptedSmtpServer::ScriptedSmtpServer(std::vector<ScriptStep> script)
    : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    player_ = std::thread([this] { Play(); });
}

ScriptedSmtpServer::~ScriptedSmtpServer() {
    if (player_.joinable()) {
        player_.join();
    }
    close(listener_);
}

const std::string& ScriptedSmtpServer::Transcript() {
    if (player_.joinable()) {
        player_.join();
    }
    return transcript_;
}

bool ScriptedSmtpServer::ReadUntil(int connection, const std::string& end) {
    while (received_.find(end) == std::string::npos) {
        char chunk[65536];
        const ssize_t count = WaitReadable(connection) ? read(connection, chunk, sizeof chunk) : 0;
        if (count <= 0) {
            return false;
        }
        received_.append(chunk, static_cast<std::size_t>(count));
    }
    return true;
}

void ScriptedSmtpServer::Play() {
    if (!WaitReadable(listener_)) {
        transcript_ += "no client came\n";
        return;
    }
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    bool open = connection >= 0;
    for (const ScriptStep& step : script_) {
        if (!open) {
            break;
        }
        switch (step.What) {
            case ScriptStep::Kind::ServerSends:
                transcript_ += "S: " + step.Text;
                open = write(connection, step.Text.data(), step.Text.size()) ==
                       static_cast<ssize_t>(step.Text.size());
                break;
            case ScriptStep::Kind::ClientSends: {
                open = ReadUntil(connection, "\r\n");
                const std::size_t end = received_.find("\r\n");
                const std::string line = received_.substr(0, end);
                received_.erase(0, end == std::string::npos ? end : end + 2);
                transcript_ += "C: " + line + "\n";
                if (!line.starts_with(step.Text)) {
                    transcript_ += "expected C: " + step.Text + "\n";
                    open = false;
                }
                break;
            }
            case ScriptStep::Kind::ClientData: {
                open = ReadUntil(connection, "\r\n.\r\n");
                const std::size_t end = received_.find("\r\n.\r\n");
                transcript_ += "C: <" + std::to_string(end) + " bytes of data>\nC: .\n";
                received_.erase(0, end == std::string::npos ? end : end + 5);
                break;
            }
            case ScriptStep::Kind::ServerCloses:
                transcript_ += "X:\n";
                open = false;
                break;
        }
    }
    // Whatever the client still sends goes into the transcript until it closes.
    while (open && ReadUntil(connection, "\r\n")) {
        const std::size_t end = received_.find("\r\n");
        transcript_ += "C: " + received_.substr(0, end) + "\n";
        received_.erase(0, end + 2);
    }
    if (connection >= 0) {
        close(connection);
    }
}

}  // namespace quillpost::testing

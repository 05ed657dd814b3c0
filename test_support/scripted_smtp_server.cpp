#include "test_support/scripted_smtp_server.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "test_support/peer_socket.h"
#include "test_support/test_certificates.h"
#include "test_support/tls_server_channel.h"
#include "tls/channel.h"

namespace quillpost::testing {
namespace {

// Long enough for a client that waits out its whole greeting wait.
constexpr int kReadTimeoutMs = 10000;
// Pause between two server lines, so that the client reads each as an arrival of its own.
constexpr auto kArrivalGap = std::chrono::milliseconds(30);
// How often a server still waiting for its client looks whether it is being destroyed: a
// listener cannot be woken portably (Windows refuses to shut one down).
constexpr int kAcceptSliceMs = 20;

bool WaitReadable(int socket) {
    return peer::WaitReadable(socket, kReadTimeoutMs);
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

constexpr std::size_t kMessagePart = 1 << 20;
constexpr auto kStalled = std::chrono::seconds(3);

std::string WithLineEnds(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at).starts_with("<CRLF>")) {
            bytes += "\r\n";
            at += 6;
        } else {
            bytes += text[at++];
        }
    }
    return bytes;
}

bool LineMatches(std::string_view expected, std::string_view line) {
    if (!expected.empty() && expected.back() == '*') {
        return line.starts_with(expected.substr(0, expected.size() - 1));
    }
    return line == expected;
}

}  // namespace

ScriptedSmtpServer::ScriptedSmtpServer(std::string script)
    : script_(std::move(script)), listener_(peer::OpenBound(peer::Kind::Stream)) {
    if (listener_ < 0) {
        throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    }
    if (!peer::Listen(listener_, 1)) {
        peer::Close(listener_);
        throw std::runtime_error("the scripted server cannot listen");
    }
    port_ = peer::LocalPort(listener_);
    thread_ = std::thread([this] { Play(); });
}

ScriptedSmtpServer::~ScriptedSmtpServer() {
    stopping_ = true;  // ends the wait of a server that never got a client
    thread_.join();
    peer::Close(listener_);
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
    while (!stopping_ && !peer::WaitReadable(listener_, kAcceptSliceMs)) {
    }
    const int connection = stopping_ ? -1 : peer::Accept(listener_);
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
    peer::Close(connection);
    done_ = true;
}

bool ScriptedSmtpServer::Step(int connection, std::string_view step) {
    const std::string_view text = step.size() > 3 ? step.substr(3) : std::string_view();
    if (step.starts_with("S:")) {
        std::string bytes = WithLineEnds(text);
        if (!bytes.empty() && bytes.back() == '\\') {
            bytes.pop_back();
        } else {
            bytes += "\r\n";
        }
        Record("S: " + Visible(bytes));
        SendBytes(connection, bytes);
        std::this_thread::sleep_for(kArrivalGap);
        return true;
    }
    if (step.starts_with("X:")) {
        Record("X:");
        return false;
    }
    if (step.starts_with("R:")) {
        Record("R:");
        peer::SetAbortiveClose(connection);
        return false;
    }
    if (step.starts_with("H:")) {
        Record("H:");
        peer::ShutdownSending(connection);
        for (char chunk[65536];
             WaitReadable(connection) && peer::Receive(connection, chunk, sizeof chunk) > 0;) {
        }
        return false;
    }
    if (step.starts_with("W:")) {
        Record("W:");
        std::this_thread::sleep_for(kStalled);
        return true;
    }
    if (step.starts_with("P:")) {
        Record(step);
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(std::string(text))));
        return true;
    }
    if (step.starts_with("F:")) {
        Flood(connection, text);
        return true;
    }
    if (step.starts_with("T:")) {
        return StartTls(connection, text);
    }
    if (step == "C: <message>") {
        return ReadMessage(connection, std::string::npos);
    }
    if (step == "C: <part>") {
        return ReadMessage(connection, kMessagePart);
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

// Reads the message up to its end-of-data line, or until `enough` bytes of it have come.
bool ScriptedSmtpServer::ReadMessage(int connection, std::size_t enough) {
    std::string data;
    for (std::string line; ReadLine(connection, line);) {
        data += line;
        if (line == ".\r\n" || data.size() >= enough) {
            Record("C: <message of " + std::to_string(data.size()) + " bytes>");
            std::lock_guard lock(mutex_);
            message_ = std::move(data);
            return true;
        }
    }
    Mismatch("expected the message, got " + std::to_string(data.size()) + " bytes and the end");
    return false;
}

void ScriptedSmtpServer::Flood(int connection, std::string_view what) {
    const std::size_t space = what.find(' ');
    const std::size_t count = std::stoull(std::string(what.substr(0, space)));
    const std::string unit = WithLineEnds(what.substr(space + 1));
    std::string chunk;
    while (chunk.size() < (256 << 10) && chunk.size() / unit.size() < count) {
        chunk += unit;
    }
    const std::size_t perChunk = chunk.size() / unit.size();
    std::size_t sent = 0;
    while (sent < count) {
        const std::size_t units = std::min(perChunk, count - sent);
        if (!SendBytes(connection, std::string_view(chunk).substr(0, units * unit.size()))) {
            break;
        }
        sent += units;
    }
    Record("F: " + std::to_string(sent) + " of " + std::to_string(count) + " x " + Visible(unit));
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
        if (!ReadMore(connection)) {
            line = std::move(received_);
            received_.clear();
            return false;
        }
    }
}

bool ScriptedSmtpServer::ReadMore(int connection) {
    char chunk[65536];
    timedOut_ = !WaitReadable(connection);
    const long n = timedOut_ ? -1 : peer::Receive(connection, chunk, sizeof chunk);
    if (n <= 0) {
        return false;
    }
    if (tls_ == nullptr) {
        received_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    tls_->PutReceived(std::string_view(chunk, static_cast<std::size_t>(n)));
    SendBytes(connection, {});
    const std::string plain = tls_->TakeReceived();
    received_ += plain;
    return !plain.empty() || tls_->status() == tls::Channel::Status::Open ||
           tls_->status() == tls::Channel::Status::Handshaking;
}

bool ScriptedSmtpServer::SendBytes(int connection, std::string_view bytes) {
    std::string wire(bytes);
    if (tls_ != nullptr) {
        tls_->Write(bytes);
        wire = tls_->TakeOutgoing();
    }
    return wire.empty() || peer::Send(connection, wire.data(), wire.size()) >= 0;
}

bool ScriptedSmtpServer::StartTls(int connection, std::string_view how) {
    const std::string_view name = how.substr(0, how.find(' '));
    const bool refused = how.ends_with(" refused");
    const auto certificate = TestCertificates::Get().Named(std::string(name));
    TlsServerChannel server(certificate.Certificate, certificate.Key,
                            how.find(" tls1.0") != std::string_view::npos
                                ? TlsServerChannel::Versions::OnlyTls10
                                : TlsServerChannel::Versions::Modern);
    tls_ = std::move(server.Channel);
    Record("T: " + std::string(how));
    // Bytes the client sent after its last line are already its handshake.
    tls_->PutReceived(std::exchange(received_, {}));
    SendBytes(connection, {});
    while (tls_->status() == tls::Channel::Status::Handshaking && ReadMore(connection)) {
    }
    const bool open = tls_->status() == tls::Channel::Status::Open;
    if (open == refused) {
        Mismatch(open ? "the client accepted the handshake"
                      : "the handshake failed: " + tls_->failure().Detail);
    }
    if (!open) {
        // Whatever else the client sends is a mismatch; its handshake bytes are not.
        tls_.reset();
        received_.clear();
        ReadUntilClosed(connection);
        return false;
    }
    return true;
}

void ScriptedSmtpServer::ReadUntilClosed(int connection) {
    std::string line;
    // A client that ends the session says goodbye first, whether or not the script has it.
    for (bool first = true; ReadLine(connection, line); first = false) {
        Record("C: " + Visible(line));
        if (!first || line != "QUIT\r\n") {
            Mismatch("the client sent more than the script");
        }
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

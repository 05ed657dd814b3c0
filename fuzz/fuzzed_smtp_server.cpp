#include "fuzz/fuzzed_smtp_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "fuzz/fuzz_check.h"
#include "test_support/loopback_address.h"

namespace quillpost::fuzz {
namespace {

bool Readable(int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
}

}  // namespace

FuzzedSmtpServer::FuzzedSmtpServer() : listener_(testing::BoundLoopbackSocket()) {
    // Accepting never waits: the server only takes a connection that has come.
    if (fcntl(listener_, F_SETFL, O_NONBLOCK) != 0 || listen(listener_, 16) != 0) {
        close(listener_);
        throw std::runtime_error("listen");
    }
    port_ = testing::BoundPort(listener_);
}

FuzzedSmtpServer::~FuzzedSmtpServer() {
    close(listener_);
}

void FuzzedSmtpServer::Play(std::string_view script, const Winsock& client) {
    client_ = &client;
    written_ = taken_ = sent_ = 0;
    // A connection left from an earlier session that never got its turn.
    for (int stale; (stale = accept4(listener_, nullptr, nullptr, 0)) >= 0;) {
        close(stale);
    }
    pieces_.clear();
    for (std::size_t start = 0;;) {
        const std::size_t end = script.find_first_of("|^!", start);
        if (end == std::string_view::npos) {
            pieces_.push_back({std::string(script.substr(start)), 0});
            break;
        }
        pieces_.push_back({std::string(script.substr(start, end - start)), script[end]});
        if (script[end] == '!') {
            break;
        }
        start = end + 1;
    }
    next_ = 0;
    waitForIdle_ = false;
    finishing_ = false;
    accepted_ = false;
    clientClosed_ = false;
    connection_.reset();
    received_.clear();
}

void FuzzedSmtpServer::ReadClient() {
    char buffer[65536];
    while (connection_ && !clientClosed_) {
        const bool behind = received_.size() < sent_;
        // The bytes the client has sent come within a moment, however busy the machine is.
        if (behind) {
            pollfd ready{connection_->Descriptor(), POLLIN, 0};
            Require(poll(&ready, 1, 5000) == 1, "the client's bytes reach the server");
        }
        const ssize_t n = recv(connection_->Descriptor(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // A reset from the client counts as its close: nothing more can be read.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            clientClosed_ = true;
        } else if (!behind) {
            return;
        }
    }
}

bool FuzzedSmtpServer::ClientIdle() {
    ReadClient();
    const bool tookAll = taken_ == written_ || client_->SocketHandle() == -1 || clientClosed_;
    return tookAll && !Readable(platform::PollDescriptor());
}

void FuzzedSmtpServer::ProcessPending() {
    if (!accepted_) {
        const int accepted = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            return;
        }
        connection_.emplace(accepted);
        accepted_ = true;
    }
    if (!connection_ || (waitForIdle_ && !ClientIdle())) {
        return;
    }
    waitForIdle_ = false;
    ReadClient();
    if (clientClosed_) {
        connection_.reset();  // the client has gone: nothing more to play
        return;
    }
    if (next_ == pieces_.size()) {
        // Played: the server stops sending and reads on until the client has closed too.
        if (!finishing_) {
            connection_->ShutdownSending();
            finishing_ = true;
        }
        return;
    }
    const Piece& piece = pieces_[next_++];
    if (!piece.Bytes.empty()) {
        const ssize_t n =
            send(connection_->Descriptor(), piece.Bytes.data(), piece.Bytes.size(), MSG_NOSIGNAL);
        written_ += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (piece.Marker == '!') {
        connection_->CloseWithReset();
        connection_.reset();
        return;
    }
    waitForIdle_ = piece.Marker != '^';
}

// Waits only while the server has nothing to do: it waits for a connection, for the client to
// finish what it is doing, or for the client's close.
void FuzzedSmtpServer::WaitFor(std::chrono::milliseconds timeout) {
    if (connection_ && !finishing_ && (!waitForIdle_ || ClientIdle())) {
        return;
    }
    pollfd ready[2] = {{platform::PollDescriptor(), POLLIN, 0}, {listener_, POLLIN, 0}};
    if (connection_) {
        ready[1].fd = connection_->Descriptor();
    }
    poll(ready, 2, static_cast<int>(timeout.count()));
}

}  // namespace quillpost::fuzz

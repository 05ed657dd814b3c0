#include "fuzz/fuzzed_smtp_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_check.h"
#include "test_support/loopback_address.h"
#include "test_support/test_certificates.h"
#include "tls/channel.h"

namespace quillpost::fuzz {
namespace {

bool Readable(int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
}

// A client that asks for TLS (RFC 3207) begins its handshake, a record of type 22, right after
// the line.
const std::string kHandshakeAfterStartTls = "STARTTLS\r\n\x16";
constexpr std::size_t kStartTlsLineSize = 10;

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

void FuzzedSmtpServer::Play(std::string_view script, const Winsock& client, Start start) {
    client_ = &client;
    start_ = start;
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
    tls_.reset();
    clearBytes_ = 0;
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
            TakeFromClient(std::string_view(buffer, static_cast<std::size_t>(n)));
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

void FuzzedSmtpServer::TakeFromClient(std::string_view bytes) {
    if (!tls_) {
        const std::size_t tail = std::min(received_.size(), kStartTlsLineSize);
        const std::string joined = received_.substr(received_.size() - tail) + std::string(bytes);
        const std::size_t at = joined.find(kHandshakeAfterStartTls);
        if (at == std::string::npos) {
            received_.append(bytes);
            return;
        }
        const std::size_t split = at + kStartTlsLineSize - tail;
        received_.append(bytes.substr(0, split));
        bytes.remove_prefix(split);
        StartTls();
    }
    tls_->Channel->PutReceived(bytes);
    received_ += tls_->Channel->TakeReceived();
    FlushTls();
}

void FuzzedSmtpServer::StartTls() {
    const testing::TestCertificates::Pair good = testing::TestCertificates::Get().Good();
    tls_ = std::make_unique<testing::TlsServerChannel>(good.Certificate, good.Key);
    clearBytes_ = received_.size();
    FlushTls();
}

void FuzzedSmtpServer::FlushTls() {
    const std::string records = tls_->Channel->TakeOutgoing();
    for (std::size_t at = 0; connection_ && at < records.size();) {
        const ssize_t n =
            send(connection_->Descriptor(), records.data() + at, records.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
            break;  // the client has gone; its close is read as ever
        }
        at += static_cast<std::size_t>(n);
    }
    if (connection_ && tls_->Channel->status() == tls::Channel::Status::Failed) {
        connection_->CloseWithReset();
        connection_.reset();
    }
}

bool FuzzedSmtpServer::Handshaking() const {
    return connection_ && tls_ && tls_->Channel->status() == tls::Channel::Status::Handshaking;
}

void FuzzedSmtpServer::Write(std::string_view plain) {
    if (tls_) {
        // A client that has sent close_notify takes no more.
        if (tls_->Channel->status() == tls::Channel::Status::Open) {
            tls_->Channel->Write(plain);
            written_ += plain.size();
            FlushTls();
        }
        return;
    }
    const ssize_t n = send(connection_->Descriptor(), plain.data(), plain.size(), MSG_NOSIGNAL);
    written_ += n > 0 ? static_cast<std::size_t>(n) : 0;
}

void FuzzedSmtpServer::ProcessPending() {
    if (!accepted_) {
        const int accepted = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            return;
        }
        connection_.emplace(accepted);
        accepted_ = true;
        if (start_ == Start::Implicit) {
            StartTls();
        }
    }
    if (Handshaking()) {
        // The pieces wait for the handshake, and then for the client, as after "|". A handshake
        // with nothing to send while the client is idle never goes on.
        waitForIdle_ = true;
        if (ClientIdle() && Handshaking() && tls_->Channel->OutgoingSize() == 0) {
            connection_->CloseWithReset();
            connection_.reset();
        }
        return;
    }
    if (!connection_ || (waitForIdle_ && !ClientIdle())) {
        return;
    }
    waitForIdle_ = false;
    ReadClient();
    if (clientClosed_ || !connection_) {
        connection_.reset();  // the client has gone: nothing more to play
        return;
    }
    if (Handshaking()) {
        return;  // begun in what was just read
    }
    if (next_ == pieces_.size()) {
        // Played: the server stops sending and reads on until the client has closed too.
        if (!finishing_) {
            if (tls_ && tls_->Channel->status() == tls::Channel::Status::Open) {
                tls_->Channel->Close();
                FlushTls();
            }
            if (connection_) {
                connection_->ShutdownSending();
            }
            finishing_ = true;
        }
        return;
    }
    const Piece& piece = pieces_[next_++];
    if (!piece.Bytes.empty()) {
        Write(piece.Bytes);
    }
    if (!connection_) {
        return;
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

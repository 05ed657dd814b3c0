#include "tls/channel.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <utility>

#include "tls/detail/failure_classification_p.h"

namespace quillpost::tls {

namespace {

// OpenSSL takes and gives at most int bytes a call.
constexpr std::size_t kLargestCall = 1 << 30;

}  // namespace

Channel::Channel(ssl_st* session) : session_(session) {
    in_ = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    // An empty input buffer means "more to come", until PutEndOfInput says otherwise.
    BIO_set_mem_eof_return(in_, -1);
    SSL_set_bio(session_, in_, out_);
    Advance();
}

Channel::Channel(ssl_st* session, Failure failure)
    : session_(session),
      in_(nullptr),
      out_(nullptr),
      status_(Status::Failed),
      failure_(std::move(failure)) {}

Channel::~Channel() {
    SSL_free(session_);
}

void Channel::PutReceived(std::string_view bytes) {
    if (status_ == Status::Failed) {
        return;
    }
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kLargestCall);
        BIO_write(in_, bytes.data(), static_cast<int>(n));
        bytes.remove_prefix(n);
    }
    Advance();
}

void Channel::PutEndOfInput() {
    if (status_ == Status::Failed || status_ == Status::Closed) {
        return;
    }
    BIO_set_mem_eof_return(in_, 0);
    Advance();
}

std::string Channel::TakeReceived() {
    return std::exchange(received_, {});
}

void Channel::Write(std::string_view plain) {
    if (status_ != Status::Open || closeSent_) {
        return;
    }
    ERR_clear_error();
    while (!plain.empty()) {
        std::size_t written = 0;
        if (SSL_write_ex(session_, plain.data(), std::min(plain.size(), kLargestCall), &written) !=
            1) {
            Fail();
            return;
        }
        plain.remove_prefix(written);
    }
}

std::string Channel::TakeOutgoing() {
    std::string bytes(OutgoingSize(), '\0');
    bytes.resize(TakeOutgoing(bytes));
    return bytes;
}

std::size_t Channel::TakeOutgoing(std::span<char> into) {
    std::size_t taken = 0;
    while (taken < into.size() && OutgoingSize() > 0) {
        const int n = BIO_read(out_, into.data() + taken,
                               static_cast<int>(std::min(into.size() - taken, kLargestCall)));
        if (n <= 0) {
            break;
        }
        taken += static_cast<std::size_t>(n);
    }
    return taken;
}

std::size_t Channel::OutgoingSize() const {
    return out_ != nullptr ? BIO_ctrl_pending(out_) : 0;
}

void Channel::Close() {
    if (closeSent_ || status_ == Status::Failed) {
        return;
    }
    closeSent_ = true;
    if (status_ == Status::Handshaking) {
        return;  // nothing to close yet; the transport's end says enough
    }
    ERR_clear_error();
    SSL_shutdown(session_);
}

void Channel::Advance() {
    ERR_clear_error();
    if (status_ == Status::Handshaking) {
        const int result = SSL_do_handshake(session_);
        if (result != 1) {
            if (SSL_get_error(session_, result) != SSL_ERROR_WANT_READ) {
                Fail();
            }
            return;
        }
        status_ = Status::Open;
    }
    if (status_ == Status::Open) {
        ReadAvailable();
    }
}

void Channel::ReadAvailable() {
    char area[16 * 1024];
    for (;;) {
        std::size_t n = 0;
        const int result = SSL_read_ex(session_, area, sizeof area, &n);
        if (result == 1) {
            received_.append(area, n);
            continue;
        }
        switch (SSL_get_error(session_, result)) {
            case SSL_ERROR_WANT_READ:
                return;
            case SSL_ERROR_ZERO_RETURN:
                status_ = Status::Closed;
                return;
            default:
                Fail();
                return;
        }
    }
}

void Channel::Fail() {
    failure_ = detail::ClassifyFailure(session_, status_ == Status::Handshaking);
    status_ = Status::Failed;
    ERR_clear_error();
}

SessionSummary Channel::summary() const {
    SessionSummary summary{.Version = SSL_get_version(session_), .Peer = {}};
    if (X509* peer = SSL_get0_peer_certificate(session_)) {
        summary.Peer = detail::SummaryOf(peer);
    }
    return summary;
}

}  // namespace quillpost::tls

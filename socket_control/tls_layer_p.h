#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "socket_control/stream_layer_p.h"
#include "tls/client_channel.h"
#include "tls/failure.h"

namespace quillpost {

// A TLS session between the socket and the control's buffers: the one pump that moves records
// to and from the socket and plain bytes to and from the buffers. It holds the session's state,
// the records being sent and the plain bytes they carry, so that the control holds none of it.
//
// Request keeps the options until the connection is made, Begin starts the handshake and Reset
// drops the session with its socket; Failure outlives Reset until the next Begin.
class TlsLayer final : public StreamLayer {
  public:
    void Request(tls::ClientOptions options) { requested_ = std::move(options); }
    bool Requested() const { return requested_.has_value(); }
    // Starts the handshake with the requested options; Flush sends its first bytes.
    void Begin();
    bool Running() const { return channel_ != nullptr; }
    void Reset();

    // The handshake is done and the server's certificate passed.
    bool Secure() const { return secure_; }
    // The session, once secure.
    std::optional<tls::SessionSummary> Session() const {
        return secure_ ? std::optional(channel_->summary()) : std::nullopt;
    }
    // Why the last session failed; Kind None when it has not.
    const tls::Failure& Failure() const { return failure_; }

    // Reads until plain bytes come, the socket has nothing more or the session ends. The socket's
    // end of data (a receive of 0) ends the session's input: a session its peer did not close
    // with close_notify fails then (a cut is never taken for the end of the data).
    int32_t Receive(int32_t socket, Bytes& into, int32_t /*chunkSize*/) override;
    // Ready while records wait, and once secure while the buffer holds bytes; Held before.
    Outgoing Pending(const SendBuffer& buffer) const override;
    // Sends the records in hand, or first encrypts the next chunk of the buffer when none are;
    // the chunk's plain bytes count once its records have all gone out.
    SendOutcome Send(int32_t socket, std::span<const uint8_t> unsent) override;
    SendOutcome Flush(int32_t socket, std::span<const uint8_t> unsent) override;
    Change TakeChange() override;
    void ForgetPlainInFlight() override { plainInFlight_ = 0; }
    // close_notify, and one send for it.
    SendOutcome Close(int32_t socket) override;

  private:
    bool HasRecords() const;

    std::optional<tls::ClientOptions> requested_;
    std::unique_ptr<tls::Channel> channel_;
    bool secure_ = false;
    tls::Failure failure_;
    std::unique_ptr<char[]> records_;  // taken from the channel, being sent
    std::size_t recordsSize_ = 0;
    std::size_t recordsSent_ = 0;
    std::size_t plainInFlight_ = 0;  // bytes of the buffer that the records being sent carry
};

}  // namespace quillpost

#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "tls/certificate_summary.h"
#include "tls/failure.h"

struct ssl_st;
struct bio_st;

namespace quillpost::tls {

// What an established session is: its protocol version ("TLSv1.3") and the peer's certificate.
struct SessionSummary {
    std::string Version;
    CertificateSummary Peer;
};

// One TLS session over two memory buffers. The driver puts the bytes that came from the network
// in with PutReceived, sends whatever TakeOutgoing gives, and reads the peer's plain bytes with
// TakeReceived. Nothing here touches a socket, blocks or starts a thread; every call does what
// the bytes at hand allow and returns.
//
// After every call the driver sends TakeOutgoing's bytes: the handshake, alerts and
// close_notify come out there as well as the records of Write.
class Channel {
  public:
    enum class Status {
        Handshaking,  // the handshake is under way
        Open,         // established: Write encrypts, PutReceived decrypts
        Closed,       // the peer sent close_notify; what it sent before is still to take
        Failed,       // see failure(); nothing more is sent or taken
    };

    // Takes the session (client or server role already chosen) and starts its handshake.
    explicit Channel(ssl_st* session);
    // Takes a session that could not be set up: the channel has failed before it began.
    Channel(ssl_st* session, Failure failure);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Bytes from the network, in order, any split.
    void PutReceived(std::string_view bytes);
    // The network has closed its side: a session that the peer has not closed with close_notify
    // fails (a truncation is never taken for the end of the data).
    void PutEndOfInput();

    // Plain bytes received since the last call.
    std::string TakeReceived();
    // Encrypts all of plain into records for TakeOutgoing; only while Open.
    void Write(std::string_view plain);
    // Bytes to send to the network, in order.
    std::string TakeOutgoing();
    // As many of them as fit into `into`, without allocating; returns how many.
    std::size_t TakeOutgoing(std::span<char> into);
    std::size_t OutgoingSize() const;

    // Sends close_notify (once); the peer's last bytes are still read.
    void Close();

    Status status() const { return status_; }
    const Failure& failure() const { return failure_; }
    // Meaningful once Open.
    SessionSummary summary() const;

  private:
    void Advance();
    void ReadAvailable();
    void Fail();

    ssl_st* session_;
    bio_st* in_;
    bio_st* out_;
    Status status_ = Status::Handshaking;
    bool closeSent_ = false;
    std::string received_;
    Failure failure_;
};

}  // namespace quillpost::tls

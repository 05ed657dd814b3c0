#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"
#include "test_support/loopback_connection.h"
#include "test_support/tls_server_channel.h"

namespace quillpost::fuzz {

// An SMTP server on 127.0.0.1 that plays bytes from a fuzz input. It runs as the loop's host
// events, so it acts between the loop's own passes, on the loop's thread, and it learns from the
// client control how many bytes that took and sent: the same input gives the same session
// whenever the kernel moves the bytes across loopback. The script is the bytes to send, in pieces
// ended by a marker:
//   "|"  send the piece, then wait until the client is idle (it has taken every byte sent, or has
//        no socket any more, and the loop has nothing to do), as a server waits for a command;
//   "^"  send the piece and go on at the next pass, whatever the client is doing;
//   "!"  send the piece, then reset the connection; the rest of the script is dropped.
// After the last piece the server waits until the client is idle, shuts its sending side and
// reads on until the client closes.
//
// TLS: with Start::Implicit the server takes the client's handshake as soon as it connects; with
// either start, a handshake the client begins right after a "STARTTLS" line switches the session
// to TLS from that byte on. The server's certificate is the test one for 127.0.0.1. While the
// handshake runs the pieces wait; once it is done the server waits until the client is idle, as
// after "|", and every later piece goes inside TLS, as plain bytes for the counts above. A
// handshake that fails, or that stalls with the client idle, ends the connection with a reset.
class FuzzedSmtpServer : public platform::HostEvents {
  public:
    FuzzedSmtpServer();
    ~FuzzedSmtpServer() override;
    FuzzedSmtpServer(const FuzzedSmtpServer&) = delete;
    FuzzedSmtpServer& operator=(const FuzzedSmtpServer&) = delete;

    uint16_t Port() const { return port_; }

    enum class Start { Plain, Implicit };

    // Starts a new session with the script: the next connection that comes plays it, to the
    // client control, which tells the server what it took and sent through the two calls below.
    void Play(std::string_view script, const Winsock& client, Start start = Start::Plain);
    // The client's DataArrival: it takes bytesTotal bytes.
    void ClientTook(std::size_t bytesTotal) { taken_ += bytesTotal; }
    // The client's SendProgress: bytesSent more bytes are on their way to the server.
    void ClientSent(std::size_t bytesSent) { sent_ += bytesSent; }

    // Everything the client has sent in this session so far, decrypted where it came in TLS.
    const std::string& Received() const { return received_; }
    // How much of Received came in clear: all of it when TLS never started.
    std::size_t ClearBytes() const { return tls_ ? clearBytes_ : received_.size(); }

    // Whether the client connected in this session, and whether that connection is over on both
    // sides (the server reset it, or the client closed after the server).
    bool Connected() const { return accepted_; }
    bool Over() const { return !connection_ && accepted_; }

    // Reads what the client sent until now, waiting for the bytes it has sent to arrive.
    void ReadClient();

    void ProcessPending() override;
    void WaitFor(std::chrono::milliseconds timeout) override;
    void Wake() override {}

  private:
    struct Piece {
        std::string Bytes;
        char Marker;  // '|', '^', '!' or 0 for the last piece
    };

    bool ClientIdle();
    // Sends plain bytes to the client, inside TLS once it has started.
    void Write(std::string_view plain);
    // Takes bytes read from the socket: in clear, into TLS, or a handshake that begins in them.
    void TakeFromClient(std::string_view bytes);
    void StartTls();
    // Sends what the TLS session has for the client; a failed session resets the connection.
    void FlushTls();
    // The handshake is under way; false once it is done or the connection is gone.
    bool Handshaking() const;

    const Winsock* client_ = nullptr;
    std::size_t written_ = 0;  // by the server
    std::size_t taken_ = 0;    // by the client
    std::size_t sent_ = 0;     // by the client
    int listener_ = -1;
    uint16_t port_ = 0;
    std::vector<Piece> pieces_;
    std::size_t next_ = 0;
    bool waitForIdle_ = false;
    bool finishing_ = false;  // every piece sent, the sending side shut
    bool accepted_ = false;
    bool clientClosed_ = false;
    std::optional<testing::LoopbackConnection> connection_;
    std::string received_;
    Start start_ = Start::Plain;
    std::unique_ptr<testing::TlsServerChannel> tls_;
    std::size_t clearBytes_ = 0;
};

}  // namespace quillpost::fuzz

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace quillpost::tls {
class Channel;
}

namespace quillpost::testing {

// A scripted SMTP peer on 127.0.0.1 that plays one conversation written as a transcript, one
// step a line:
//   S: text     the server sends text and CR LF, as an arrival of its own; a text ending in "\"
//               is sent without the "\" and without a line end; "<CRLF>" inside it stands for a
//               line end, so several replies can go in one segment
//   C: text     the client must send this line (CR LF ending it); a text ending in "*" matches
//               any line that begins with what comes before the "*"
//   C: <message> the client sends the message data, up to and including the line "."
//   C: <part>   the client sends at least the first MiB of the message data
//   F: n text   the server floods: text ("<CRLF>" as above, no line end added) n times over, in
//               large writes, stopping early once the client has gone
//   X:          the server closes the connection (a reset when client data is left unread)
//   H:          the server closes its sending side, then reads and drops whatever comes
//   R:          the server resets the connection (SO_LINGER 0)
//   P: n        the server pauses n seconds, saying and reading nothing
//   W:          the server stops reading for a few seconds (a client sending a large message
//               then finds the connection full), then reads on as after the last step
//   T: name     the server starts TLS (a handshake, then every later step runs inside it) with
//               the certificate of TestCertificates that name gives (localhost, expired,
//               other-name, self-signed, untrusted); "T: name tls1.0" offers only TLS 1.0;
//               "T: name refused" expects the client to refuse the handshake and say no more
// After the last step the server reads until the client closes; whatever the client still sends
// there is a mismatch, but for one QUIT first (a script that asserts the QUIT names it). Runs on a
// thread of its own with blocking sockets, which on Linux close on exec so that a program under
// test started as a child holds none of them.
class ScriptedSmtpServer {
  public:
    // Listens on 127.0.0.1 with a port the system chooses and plays the script for the first
    // connection.
    explicit ScriptedSmtpServer(std::string script);
    ~ScriptedSmtpServer();

    ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
    ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

    uint16_t Port() const { return port_; }

    // True once the conversation is over and the connection closed.
    bool Done() const { return done_; }
    // True when every step matched and the client sent nothing more.
    bool Matched() const;
    // What went over the wire, in the script's notation, with "!!" lines where it differed.
    std::string Transcript() const;
    // The message data received for "C: <message>", as it came over the wire.
    std::string Message() const;

  private:
    void Play();
    void Record(std::string_view line);
    void Mismatch(std::string_view what);
    bool ReadLine(int connection, std::string& line);
    // Reads what comes next into received_ (decrypted under TLS); false at the end or timeout.
    bool ReadMore(int connection);
    // Sends the bytes (encrypted under TLS); false when the client has gone.
    bool SendBytes(int connection, std::string_view bytes);
    bool Step(int connection, std::string_view step);
    bool StartTls(int connection, std::string_view how);
    bool ReadMessage(int connection, std::size_t enough);
    void Flood(int connection, std::string_view what);
    void ReadUntilClosed(int connection);

    std::string script_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::string received_;   // bytes read but not yet consumed as lines
    bool timedOut_ = false;  // the last read waited in vain
    std::unique_ptr<tls::Channel> tls_;
    mutable std::mutex mutex_;
    std::string transcript_;
    std::string message_;
    bool matched_ = true;
    std::atomic<bool> done_ = false;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace quillpost::testing

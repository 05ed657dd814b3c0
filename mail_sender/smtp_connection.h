#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/typed_value.h"
#include "mail_sender/smtp_reply_assembler.h"
#include "socket_service/loop/loop_timer.h"
#include "tls/certificate_summary.h"
#include "tls/client_channel.h"

namespace quillpost {

class Winsock;

// How a connection ended without the client closing it.
struct ConnectionEnd {
    enum class Kind {
        ConnectFailed,  // before the connection was made: refused, not found, unreachable
        Lost,           // the server closed it (Error 0) or it broke off with Error
        TimeLimit,      // no reply within Seconds
        TlsFailed,      // the TLS session failed, as Description says
        ReplyTooLong,   // a reply beyond the assembler's bounds
    };
    Kind Kind;
    int32_t Error = 0;  // a Windows Sockets error number
    int32_t Seconds = 0;
    int32_t Addresses = 1;  // ConnectFailed: how many addresses of the host were tried, in vain
    std::string Description{};
};

// What the channel tells its dialogue, synchronously from inside the control's events.
struct SmtpConnectionEvents {
    // One complete reply, every line with its line end, in the order the server sent them.
    std::function<void(const std::string& reply)> Reply;
    // The TLS handshake is done and the server's certificate passed its checks.
    std::function<void()> Secured;
    // The socket took another part of the data: bytesSent of bytesTotal, the end of data counted.
    std::function<void(int64_t bytesSent, int64_t bytesTotal)> DataProgress;
    // The socket has taken the last byte of the data, the end of data with it.
    std::function<void()> DataOut;
    // The connection is gone (closed already when this comes); exactly once a connection, unless
    // the client closes it first.
    std::function<void(const ConnectionEnd& end)> Ended;
};

// The command channel of an SMTP client over one socket control: commands out, complete replies
// in (RFC 5321, section 4.2), the time limit for the reply awaited, and the message data sent
// piece by piece with its progress. It judges no reply; between Open and the end of the
// connection it hands each one to the dialogue. Everything runs on the thread of the socket
// service's message loop.
class SmtpConnection {
  public:
    // RFC 5321, section 4.5.3.2: the greeting may take this from the start of the connection (the
    // look-up, the connect and an implicit TLS handshake included), each part of the data must
    // go out within the next, and the reply to the end of data may take the longest time.
    static constexpr std::chrono::seconds kGreetingLimit{5 * 60};
    static constexpr std::chrono::seconds kDataBlockLimit{3 * 60};
    static constexpr std::chrono::seconds kEndOfDataReplyLimit{10 * 60};

    explicit SmtpConnection(SmtpConnectionEvents events);
    ~SmtpConnection();

    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    // The socket control the channel owns. Its OnClose, Connect, DataArrival, Error,
    // SecureConnect, SendComplete and SendProgress events belong to the channel.
    Winsock& Control() { return *Control_; }
    const Winsock& Control() const { return *Control_; }

    // Connects over TCP to the host (a name or a dotted address) and port, once the connection
    // before has been closed, and awaits the greeting within kGreetingLimit. A timeout above 0
    // seconds shortens every limit to at most that. Every address of the host is tried in turn
    // (as the look-up gives them) until one connects: the next when one fails, or when one has
    // not connected within half of what is left of the limit; the last has all the rest.
    // Raises the control's error when the connection cannot be started.
    void Open(const std::string& host, int32_t port, int32_t timeout);
    // Encrypts the connection from here on (at once, or as soon as it is made); Secured or Ended
    // follows. Raises the control's error when TLS cannot start.
    void StartTls(const tls::ClientOptions& options);
    bool Secure() const;
    // Bytes have come that no reply handed out holds, taken from the socket or not.
    bool HasUnreadBytes() const;

    // Hands the bytes to the socket; a failure ends the connection (Ended) and gives false.
    bool Send(TypedValue bytes);
    // Send, with replyLimit (or the shorter timeout) to wait for the reply.
    bool Command(TypedValue command, std::chrono::seconds replyLimit);
    // Sends the pieces one after the other, each once the one before has gone out whole, then
    // the end of data; the reply is awaited from there. Each piece has kDataBlockLimit to go out.
    void Data(std::vector<Bytes> pieces);
    // The data is still going out: a reply now would have come before the end of data. A reply
    // that comes once the socket has taken every byte of it comes after, whatever the order of
    // the control's SendComplete and that reply.
    bool DataGoing() const { return DataGoing_; }

    // The seconds of the time limit running (or that ran last).
    int32_t LimitSeconds() const { return LimitSeconds_; }

    // Shuts the sending side: the reply to the last command and the server's close still come.
    void Finish();
    // Destroys the connection at once, without waiting for the server; nothing more is reported.
    // A lastCommand (QUIT) is handed to the socket first, as far as it takes it.
    void Close(std::string_view lastCommand = {});

    // The server certificate that ended the connection by failing its checks (not trusted,
    // expired, issued for another name); nullopt otherwise, and again once Open is called.
    const std::optional<tls::CertificateSummary>& RefusedCertificate() const {
        return RefusedCertificate_;
    }

  private:
    // Gives up the address being connected to for the next, under a new attempt limit; false
    // when none is left.
    bool ConnectNextAddress();
    void StartAttemptLimit();
    void OnDataArrival();
    void OnError(int32_t error, const std::string& description);
    void OnSendComplete();
    void OnSendProgress(int32_t bytesSent);
    void DataOut();
    void StartLimit(std::chrono::seconds limit);
    // Closes, then raises Ended; the caller touches nothing afterwards (a new Open may follow).
    void EndWith(ConnectionEnd end);

    SmtpConnectionEvents Events_;
    bool Open_ = false;       // Open was called and the connection has not ended since
    bool Connected_ = false;  // the control's Connect came
    int32_t Timeout_ = 0;
    SmtpReplyAssembler Replies_;
    platform::LoopTimer Limit_;
    int32_t LimitSeconds_ = 0;  // of the limit running, for the text when it expires
    std::chrono::steady_clock::time_point GreetingDeadline_;
    platform::LoopTimer AttemptLimit_;  // of the connect to one address of the host
    int32_t Attempts_ = 0;              // addresses tried since Open
    // Implicit TLS, requested again on each address tried.
    std::optional<tls::ClientOptions> ImplicitTls_;
    bool DataGoing_ = false;
    std::deque<Bytes> Unsent_;  // the rest of the data, handed over piece by piece
    int64_t DataSent_ = 0;      // bytes of the data the socket took, of DataTotal_
    int64_t DataTotal_ = 0;
    std::optional<tls::CertificateSummary> RefusedCertificate_;
    std::unique_ptr<Winsock> Control_;
};

}  // namespace quillpost

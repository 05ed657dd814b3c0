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

#include "common/security.h"
#include "common/typed_value.h"
#include "mail_sender/smtp_capabilities.h"
#include "mail_sender/smtp_dialogue.h"
#include "mail_sender/smtp_reply_assembler.h"
#include "message/wire_addresses.h"
#include "socket_service/loop/loop_timer.h"
#include "tls/certificate_summary.h"

namespace quillpost {

class Winsock;

// Sends one e-mail message through an SMTP server. The host fills the properties and calls Send;
// the component composes the whole message, connects through its socket control Winsock1, waits
// for the greeting and then runs the reply-driven SMTP dialogue from the socket's arrivals while
// the host's message loop runs. It never throws to its host: it reports only through Events.
// Everything runs on the thread of the socket service's message loop.
//
// Every dialogue ends exactly once: in Sent, or in ErrorSend with a text that says what happened
// and at which step (a refusal, a close or reset by the server, a failed connection, a reply too
// long or out of turn, a time limit). Busy is false at every end, the socket is closed and
// "Соединение закрыто" is set, so the next Send starts afresh.
class SMTP {
  public:
    // Each of the greeting wait's 50 passes lasts at most this long.
    static constexpr std::chrono::milliseconds kGreetingPassWait{100};

    // Applies Reset; Busy is false and StatusText empty. A host that cannot wait 5 s for a silent
    // server (a fuzz target) gives a shorter pass.
    explicit SMTP(std::chrono::milliseconds greetingPassWait = kGreetingPassWait);
    ~SMTP();

    SMTP(const SMTP&) = delete;
    SMTP& operator=(const SMTP&) = delete;

    // Properties, in interface order; texts are UTF-8.
    bool Busy = false;                     // true while a dialogue runs
    std::string AuthLogin;                 // AUTH LOGIN is used when login and password are both
    std::string AuthPassword;              // non-empty after trimming spaces
    std::vector<std::string> Attachments;  // full paths, in attachment order
    std::string MailTo;                    // addresses separated by ";" or ","; spaces ignored
    std::string MailFrom;                  // envelope sender and the From address
    std::string MailFromName;
    std::string MailToName;  // kept and cleared, used by neither the message nor the dialogue
    std::string MailSubject;
    std::string MailBody;
    std::string MailServer;  // host name or dotted address
    int32_t MailServerPort = 25;
    int32_t MailPriority = 3;  // the X-Priority value: 2 high, 3 normal, 4 low
    // Seconds; above 0 it shortens every time limit of the dialogue to at most this. The limits
    // are RFC 5321's (section 4.5.3.2): 5 minutes for a command's reply, 3 minutes for each part
    // of the message to go out, 10 minutes for the reply to the end of data. The greeting wait
    // keeps its 50 passes.
    int32_t Timeout = 0;
    // Encryption: none (the plain dialogue), STARTTLS, or implicit TLS from the first byte. With
    // TLS the server's certificate is checked against CaFile (a PEM file; empty for
    // the system's authorities) and MailServer, and a certificate whose SHA-256 fingerprint is
    // TrustedCertificate is accepted whatever else its checks say.
    quillpost::Security Security = Security::None;
    std::string CaFile;
    std::string TrustedCertificate;

    // Restores the values above, except Busy; Attachments becomes a new, empty list.
    void Reset();

    // Prepares the message (see PrepareMessage; a large one is composed on a thread of its own
    // while this thread keeps handling its messages and the host's events, as in the greeting
    // wait) and, when no dialogue is under way, connects and waits for the greeting: up to 50
    // passes of about 100 ms, each raising
    // StatusChange("[NN/50] Подключение к серверу. Ожидается ответ..."). Returns once the greeting
    // has been answered, once the connection has failed or the wait has timed out (ErrorSend,
    // then StatusChange("Соединение закрыто")), or at once when a dialogue is already under way;
    // a dialogue under way goes on with the rebuilt recipients and message. A dialogue that has
    // already raised Sent and only waits for the reply to QUIT is dropped for the new one. A
    // preparation error is raised through ErrorSend and nothing is connected. A Send made from an
    // event handler while another Send composes is handled as one made during the greeting wait:
    // it rebuilds the recipients and the message and connects nothing; the Send that was
    // composing sends that newest message.
    void Send();

    // Ends a dialogue under way at once: the connection is closed without the end of data, so
    // the server drops whatever part of the message it has, and the component is ready for the
    // next Send (StatusChange("Соединение закрыто"), no ErrorSend, no Sent). A greeting wait in
    // progress returns. Does nothing when no dialogue is under way or Sent has come.
    void Abort();

    // Hands strMsg unchanged to SendData of Winsock1. Nothing is raised: a failing SendData ends
    // the dialogue with ErrorSend.
    void WinsockSendData(const std::string& strMsg);

    // Re-encodes the code-page text strSrc from code page nFromCP to nToCP; empty on failure.
    std::string Convert(const std::string& strSrc, int32_t nFromCP, int32_t nToCP);

    // Every step of Send before connecting: cleans and filters the recipients, checks the sender,
    // recipients and attachment names, writes the addresses' domains as A-labels (refusing one
    // that IDNA refuses), and composes MessageText. Returns the error text that Send would raise
    // through ErrorSend, or nullopt when the message is ready. The recipients, and while a
    // dialogue is under way also the message, change only on success; otherwise the previous
    // message is dropped before the new one is composed.
    std::optional<std::string> PrepareMessage();

    // The message composed by the last PrepareMessage. It is moved out to the socket when the
    // server asks for the data, so it is empty once it has been sent.
    const Bytes& MessageText() const { return MessageText_; }

    // The current step of the dialogue: empty before the first, "Соединение закрыто" after each.
    const std::string& StatusText() const { return StatusText_; }

    // The reply that the dialogue acted on last, whole, with the password masked as in ErrorSend;
    // after the end it is the reply that ended the dialogue.
    const std::string& ReplyText() const { return ReplyText_; }

    // The server certificate that ended the last dialogue by failing its checks (not trusted,
    // expired, issued for another name), so a host can offer to trust it; nullopt otherwise.
    const std::optional<tls::CertificateSummary>& RefusedCertificate() const {
        return RefusedCertificate_;
    }

    // The contained socket control. Its OnClose, Connect, DataArrival, Error, SendComplete and
    // SendProgress events belong to the component; ConnectionRequest is free for the host.
    Winsock& Winsock1() { return *Winsock1_; }

    // Events, raised synchronously from inside Send or the socket's notifications. Unset
    // callbacks are not called. Sent comes once the server has accepted the message (its 250 to
    // the end of data, RFC 5321 section 6.1) and QUIT has been sent; what happens to the
    // connection afterwards is no failure. ErrorSend carries the failure: a server reply of 400 or
    // more, whole (after the address when it answers RCPT TO), or a text of send_failure_text.h.
    // StatusChange carries every new step text and each progress text of the greeting wait.
    // MessageProgress comes while the message goes out after DATA, once for every part the socket
    // has taken: bytesSent of bytesTotal (the message as sent, with the end-of-data line).
    struct EventHandlers {
        std::function<void()> Sent;
        std::function<void(const std::string& Description)> ErrorSend;
        std::function<void(const std::string& Description)> StatusChange;
        std::function<void(int64_t bytesSent, int64_t bytesTotal)> MessageProgress;
    };
    EventHandlers Events;

  private:
    enum class Phase {
        Idle,      // no dialogue
        Greeting,  // connecting, then the greeting wait
        Dialogue,  // the greeting has come: replies drive the steps under time limits
        Quitting,  // Sent has been raised; only the reply to QUIT is still heard
    };
    enum class DataState { None, Going, Out };  // the message and the end of data

    enum class ComposeOn { ThisThread, OwnThread };

    // smtp.cpp: preparing and connecting.
    std::optional<std::string> Prepare(ComposeOn where);
    // Whether a preparation started after this one has stored its message.
    bool Superseded(uint64_t preparation) const;
    void ConnectAndWait();
    bool WillAuthenticate() const;
    void SetStatusText(std::string_view text);
    // By value: a handler that pumps messages may see StatusText change meanwhile.
    void RaiseStatusChange(std::string text);
    void RaiseErrorSend(const std::string& text);

    // smtp_session.cpp: the dialogue as the socket's events drive it.
    void ListenToSocket();
    void OnDataArrival();
    void OnSocketClosed(int32_t error);
    void OnConnectFailed(int32_t error);
    void OnSendComplete();
    void OnSendProgress(int32_t bytesSent);
    void OnTimeLimit();
    void HandleReply(const std::string& reply);
    void ActOnReply(double code);
    void SendNextRecipient();
    // The command as the envelope's text needs it: UTF-8 bytes when SMTPUTF8 is used, else text.
    TypedValue EnvelopeCommand(std::string command) const;
    // Whether an address needs SMTPUTF8 and the last reply (to EHLO) offers it.
    SmtpUtf8 SmtpUtf8Support() const;
    std::string RefusalText() const;
    void RefuseAddress();
    // MAIL FROM, once the message fits the server's SIZE.
    void SendSender();

    // smtp_secure.cpp: encrypted submission.
    bool Encrypted() const { return Security != Security::None; }
    void StartImplicitTls();
    // Acts on the reply when encrypted submission owns it; false leaves it to the table.
    bool ActOnSecureReply(double code, const std::string& reply);
    void OnSecureConnect();
    void OnTlsFailure(const std::string& description);
    void Identify();
    void Authenticate();
    void SendMessageText();
    void Quit();
    // The step a failure text names: the status text, or kConnectingStep before the dialogue
    // has set one.
    std::string_view Step() const;
    // Starts the time limit: RFC 5321's given, or Timeout when that is shorter.
    void StartLimit(int32_t rfcSeconds);
    // Hands a command to the socket and starts the limit for its reply.
    bool SendCommand(TypedValue command);
    // Hands data to SendData; a failure ends the dialogue and gives false.
    bool Transmit(TypedValue data);
    // Ends the dialogue: closes the socket at once, clears Busy, raises ErrorSend with text and
    // sets "Соединение закрыто" (unless the host's handler started a new send meanwhile).
    void EndWithError(const std::string& text);
    // Ends the dialogue without a report and destroys the socket at once, without waiting for
    // the server: after Sent, before ErrorSend, and before a new dialogue.
    void DropConnection();

    Phase Phase_ = Phase::Idle;
    DataState Data_ = DataState::None;
    bool Connected_ = false;  // the control's Connect came
    bool StepSet_ = false;    // StatusText has been set in this dialogue
    std::string StatusText_;
    std::string ReplyText_;
    Bytes MessageText_;
    std::size_t MessageTextPartEnd_ = 0;        // only the lines before it can begin with "."
    bool Composing_ = false;                    // a Send further up the stack is composing
    uint64_t Preparations_ = 0;                 // preparations started
    uint64_t StoredPreparation_ = 0;            // the one whose message MessageText_ holds
    std::string Sender_;                        // MailFrom as the wire carries it
    std::deque<WireAddress> Recipients_;        // still to be sent RCPT TO
    std::optional<std::string> Utf8Address_;    // the address that needs SMTPUTF8, as typed
    std::optional<std::string> LastRecipient_;  // as typed, while its RCPT TO awaits the reply
    SmtpCapabilities Capabilities_;             // of the last EHLO reply over TLS
    bool AuthPlainSent_ = false;
    std::optional<tls::CertificateSummary> RefusedCertificate_;
    SmtpReplyAssembler Replies_;
    std::deque<Bytes> Unsent_;  // the rest of the data, sent piece by piece as each goes out
    int64_t MessageSent_ = 0;   // bytes of the data taken by the socket, of MessageTotal_
    int64_t MessageTotal_ = 0;
    std::unique_ptr<Winsock> Winsock1_;
    platform::LoopTimer Limit_;
    int32_t LimitSeconds_ = 0;  // of the limit running, for the text when it expires
    const std::chrono::milliseconds GreetingPassWait_;
};

}  // namespace quillpost

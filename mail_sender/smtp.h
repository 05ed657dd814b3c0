#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/security.h"
#include "common/typed_value.h"
#include "mail_sender/outgoing_message.h"
#include "mail_sender/send_failure_kind.h"
#include "mail_sender/smtp_capabilities.h"
#include "mail_sender/smtp_connection.h"
#include "mail_sender/smtp_dialogue.h"
#include "tls/certificate_summary.h"

namespace quillpost {

class Winsock;
namespace tls {
struct ClientOptions;
}

// Sends one e-mail message through an SMTP server. The host fills the properties and calls Send;
// the component composes the whole message, connects through its socket control Winsock1, waits
// for the greeting and then runs the reply-driven SMTP dialogue from the socket's arrivals while
// the host's message loop runs. It never throws to its host: it reports only through Events.
// Everything runs on the thread of the socket service's message loop.
//
// A reply travels from Winsock1 through the command channel (SmtpConnection), which assembles it,
// to the dialogue's table (smtp_dialogue.h), keyed by the step and the encryption mode; the row's
// action sends the next command through the channel and sets the next step, which StatusChange
// carries to the host. The session half of the dialogue gets the session ready (greeting, EHLO or
// HELO, STARTTLS and the second EHLO, AUTH); the transaction half sends the message over it.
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
    // Addresses separated by ";" or ",", each bare or with a name: "Имя <addr>",
    // "\"Петров, Иван\" <addr>" (see ParseAddressList). MailCc has the same syntax and goes into a
    // Cc header; MailBcc too, and goes into the envelope alone, never into a header.
    std::string MailTo;
    std::string MailCc;
    std::string MailBcc;
    std::string MailReplyTo;   // one address for answers (a Reply-To header); empty for none
    bool ReadReceipt = false;  // asks for a read receipt to MailFrom (RFC 8098)
    std::string MailFrom;      // envelope sender and the From address
    std::string MailFromName;
    std::string MailToName;  // kept and cleared, used by neither the message nor the dialogue
    std::string MailSubject;
    std::string MailBody;
    std::string MailServer;  // host name (looked up as A-labels) or dotted address
    int32_t MailServerPort = 25;
    int32_t MailPriority = 3;  // the X-Priority value: 2 high, 3 normal, 4 low
    // Seconds; above 0 it shortens every time limit of the dialogue to at most this. The limits
    // are RFC 5321's (section 4.5.3.2): 5 minutes for the greeting from the start of the
    // connection (the connect and an implicit TLS handshake included) and for a command's reply,
    // 3 minutes for each part of the message to go out, 10 minutes for the reply to the end of
    // data.
    int32_t Timeout = 0;
    // Encryption: none (the plain dialogue), STARTTLS, or implicit TLS from the first byte. With
    // TLS the server's certificate is checked against CaFile (a PEM file; empty for
    // the system's authorities) and MailServer, and a certificate whose SHA-256 fingerprint is
    // TrustedCertificate is accepted whatever else its checks say.
    quillpost::Security Security = Security::None;
    std::string CaFile;
    std::string TrustedCertificate;
    // A whole RFC 5322 message, with CR LF line ends, to send as it is instead of composing one
    // (smtp_ready_message.cpp): MailFrom and MailTo give the envelope alone, and the message
    // properties and Attachments are not read.
    std::optional<Bytes> ReadyMessage;
    // A probe of the server instead of a send: connect, greeting, EHLO (after STARTTLS when
    // chosen), QUIT. Nothing is composed or sent; Sent comes with ReplyText the reply to EHLO and
    // Capabilities() what it offers.
    bool Probe = false;

    // Restores the values above, except Busy; Attachments becomes a new, empty list.
    void Reset();

    // Prepares the message (see PrepareMessage; a large one is composed on a thread of its own
    // while this thread keeps handling its messages and the host's events, as in the greeting
    // wait) and, when no dialogue is under way, connects and waits for the greeting: up to 50
    // passes of about 100 ms, each raising
    // StatusChange("[NN/50] Подключение к серверу. Ожидается ответ..."). Returns once the greeting
    // has been answered, once the connection has failed (ErrorSend, then
    // StatusChange("Соединение закрыто")), after the last pass, or at once when a dialogue is
    // already under way; a dialogue under way goes on with the rebuilt recipients and message.
    // After the last pass one more StatusChange says that the server has not answered yet and
    // how long it may take; the greeting is then awaited from the host's message loop, and the
    // time limit ends the dialogue with ErrorSend naming the step. A dialogue that has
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
    // the dialogue with ErrorSend. Neither program calls it: it is in the library smtp_raw_send.
    void WinsockSendData(const std::string& strMsg);

    // Re-encodes the code-page text strSrc from code page nFromCP to nToCP; empty on failure.
    // Neither program calls it: it is in the library smtp_code_page_conversion.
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
    const Bytes& MessageText() const { return Message_.Text; }

    // The current step of the dialogue: empty before the first, "Соединение закрыто" after each.
    std::string StatusText() const { return std::string(StepText(Step_)); }

    // The reply that the dialogue acted on last, whole, with the password masked as in ErrorSend;
    // after the end it is the reply that ended the dialogue.
    const std::string& ReplyText() const { return ReplyText_; }

    // Whether the end of data has gone out in this dialogue: the socket has taken every byte of
    // the message. From then on the server may have the letter, whatever ends the dialogue (an
    // Abort or a lost connection too). False again from the next Send that starts a dialogue.
    bool EndOfDataSent() const { return EndOfDataSent_; }
    // Once Sent has come, until the next Send that starts a dialogue: the message as the server
    // accepted it (the data before dot-stuffing, so the composed message and the empty line that
    // the end of data adds), and the server's reply to the end of data, masked as ReplyText.
    const Bytes& SentMessage() const { return SentMessage_; }
    const std::string& DataReply() const { return DataReply_; }
    // The recipients of the message that the "*@*.*" filter left out, as typed, To, then Cc, then
    // Bcc: a Sent letter went to the others alone, and a host says who got nothing. Set with the
    // message each PrepareMessage makes; empty from the next Send that starts a dialogue until
    // then, and for a probe.
    const std::vector<std::string>& DroppedRecipients() const { return Message_.Dropped; }

    // The server certificate that ended the last dialogue by failing its checks (not trusted,
    // expired, issued for another name), so a host can offer to trust it; nullopt otherwise.
    const std::optional<tls::CertificateSummary>& RefusedCertificate() const {
        return Connection_.RefusedCertificate();
    }

    // What the server's last reply to EHLO offered.
    const SmtpCapabilities& Capabilities() const { return Capabilities_; }

    // What made the last ErrorSend's failure, for a host that acts on its cause; valid from
    // ErrorSend until the next Send.
    const SendFailure& Failure() const { return Failure_; }

    // The greeting wait is under way: a StatusChange now that is not StatusText() is one of its
    // progress texts.
    bool WaitingForGreeting() const { return Phase_ == Phase::Greeting; }

    // The contained socket control, owned by the component's command channel. Its OnClose,
    // Connect, DataArrival, Error, SecureConnect, SendComplete and SendProgress events belong to
    // the channel; ConnectionRequest is free for the host.
    Winsock& Winsock1() { return Connection_.Control(); }

    // Events, raised synchronously from inside Send or the socket's notifications. Unset
    // callbacks are not called. Sent comes once the server has accepted the message (its 250 to
    // the end of data, RFC 5321 section 6.1) and QUIT has been sent; what happens to the
    // connection afterwards is no failure. ErrorSend carries the failure: a server reply of 400 or
    // more, whole, after its explanation for the common refusals and, when it answers RCPT TO,
    // after the refused address and the note that the letter went to nobody
    // (refusal_explanation.h); or a text of send_failure_text.h.
    // StatusChange carries every new step text, each progress text of the greeting wait and the
    // text that says the greeting is still awaited after it.
    // MessageProgress comes while the message goes out after DATA, once for every part the socket
    // has taken: bytesSent of bytesTotal (the message as sent, with the end-of-data line).
    struct EventHandlers {
        std::function<void()> Sent;
        std::function<void(const std::string& Description)> ErrorSend;
        std::function<void(const std::string& Description)> StatusChange;
        std::function<void(int64_t bytesSent, int64_t bytesTotal)> MessageProgress;
        // The dialogue as it goes over the wire (smtp_transcript.cpp): the password, its Base64
        // and AUTH PLAIN's response never in it.
        std::function<void(const TranscriptEntry& entry)> Transcript;
    };
    EventHandlers Events;

  private:
    enum class Phase {
        Idle,      // no dialogue
        Greeting,  // connecting, then the greeting wait
        Dialogue,  // the greeting has come: replies drive the steps under time limits
        Quitting,  // Sent has been raised; only the reply to QUIT is still heard
    };
    enum class ComposeOn { ThisThread, OwnThread };

    // RFC 5321, section 4.5.3.2: the time a command's reply may take.
    static constexpr std::chrono::seconds kCommandReplyLimit{5 * 60};

    // smtp.cpp: the greeting wait and the reports.
    void ConnectAndWait();
    bool WillAuthenticate() const;
    void SetStep(Step step);
    // By value: a handler that pumps messages may see the step change meanwhile.
    void RaiseStatusChange(std::string text);
    void RaiseErrorSend(const std::string& text);

    // smtp_transcript.cpp.
    void RaiseTranscript(TranscriptEntry entry) const;

    // smtp_message_preparation.cpp.
    std::optional<std::string> Prepare(ComposeOn where);
    // smtp_ready_message.cpp: ReadyMessage as the message of the envelope.
    void UseReadyMessage(WireAddresses envelope, std::vector<std::string> dropped);

    // smtp_replies.cpp: what the channel reports, judged by the dialogue's table.
    void OnReply(const std::string& reply);
    void OnConnectionEnd(const ConnectionEnd& end);
    Facts CurrentFacts() const;
    void Act(DialogueAction action);
    // The step a failure text names: that of the dialogue, or kConnectingStep before the
    // dialogue has set one.
    std::string_view FailureStep() const;
    // Ends the dialogue: closes the connection at once, clears Busy, raises ErrorSend with text
    // and sets "Соединение закрыто" (unless the host's handler started a new send meanwhile).
    void EndWithError(const std::string& text);
    // EndWithError after QUIT when the dialogue speaks EHLO.
    void QuitWithError(const std::string& text);
    // Ends the dialogue without a report and destroys the socket at once, without waiting for
    // the server: after Sent, before ErrorSend, and before a new dialogue.
    void DropConnection();

    // smtp_session_half.cpp: from the greeting to a session ready for a message.
    bool SpeaksEhlo() const;
    tls::ClientOptions TlsOptions() const;
    void StartImplicitTls();
    void Identify();
    void RequestTls();
    void StartTlsAfterGoAhead();
    void OnSecured();
    void Authenticate(Step step, std::string command);
    void RefuseAddress();

    // smtp_transaction_half.cpp: one message over the ready session, MAIL FROM to the reply to
    // the end of data; the envelope in one write when the server offers PIPELINING.
    void BeginTransaction();
    void NameNextRecipient();
    void StartData();
    void SendMessageText();
    void Quit();
    // The command as the envelope needs it: UTF-8 bytes when SMTPUTF8 is used, else text.
    TypedValue EnvelopeCommand(std::string command) const;
    // The reply explained (refusal_explanation.h), after the recipient it refuses when it
    // answers an RCPT TO.
    std::string RefusalText() const;

    OutgoingMessage Message_;
    uint64_t Preparations_ = 0;  // started; the message holds the number of the one it came from
    bool Composing_ = false;     // a Send further up the stack is composing
    Phase Phase_ = Phase::Idle;
    Step Step_ = Step::None;
    SmtpCapabilities Capabilities_;  // of the reply to the last EHLO of the session
    std::size_t NextRecipient_ = 0;  // the envelope's recipient the next RCPT TO names
    std::string ReplyText_;
    std::string ServerName_;  // MailServer as the connection names it: in A-labels
    SendFailure Failure_;
    bool EndOfDataSent_ = false;
    Bytes SentMessage_;
    std::string DataReply_;
    const std::chrono::milliseconds GreetingPassWait_;
    // Last, so that it goes first: no event of its control reaches a component half destroyed.
    SmtpConnection Connection_;
};

}  // namespace quillpost

#pragma once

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

namespace quillpost {

class Winsock;

// Sends one e-mail message through an SMTP server. The host fills the properties and calls Send;
// the component composes the whole message, connects through its socket control Winsock1, waits
// for the greeting and then runs the reply-driven SMTP dialogue from the socket's arrivals while
// the host's message loop runs. It never throws to its host: it reports only through Events.
// Everything runs on the thread of the socket service's message loop.
class SMTP {
  public:
    // Applies Reset; Busy is false and StatusText empty.
    SMTP();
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

    // Restores the values above, except Busy; Attachments becomes a new, empty list.
    void Reset();

    // Prepares the message (see PrepareMessage; a large one is composed on a thread of its own
    // while this thread keeps handling its messages and the host's events, as in the greeting
    // wait) and, when the socket is closed or in its error state, connects and waits for the
    // greeting: up to 50 passes of about 100 ms, each raising
    // StatusChange("[NN/50] Подключение к серверу. Ожидается ответ..."). Returns once the greeting
    // has been answered, after the wait has timed out (ErrorSend, then StatusChange("Соединение
    // закрыто")), or at once when a dialogue is already under way; a dialogue under way goes on
    // with the rebuilt recipients and message. A preparation error is raised through ErrorSend
    // and nothing is connected. A Send made from an event handler while another Send composes
    // is handled as one made during the greeting wait: it rebuilds the recipients and the message
    // and connects nothing; the Send that was composing sends that newest message.
    void Send();

    // Hands strMsg unchanged to SendData of Winsock1. Nothing is raised: a failing SendData ends
    // the dialogue with ErrorSend.
    void WinsockSendData(const std::string& strMsg);

    // Re-encodes the code-page text strSrc from code page nFromCP to nToCP; empty on failure.
    std::string Convert(const std::string& strSrc, int32_t nFromCP, int32_t nToCP);

    // Every step of Send before connecting: cleans and filters the recipients, checks the sender,
    // recipients and attachment names, and composes MessageText. Returns the error text that Send
    // would raise through ErrorSend, or nullopt when the message is ready. The recipients, and
    // while a dialogue is under way also the message, change only on success; otherwise the
    // previous message is dropped before the new one is composed.
    std::optional<std::string> PrepareMessage();

    // The message composed by the last PrepareMessage. It is moved out to the socket when the
    // server asks for the data, so it is empty once it has been sent.
    const Bytes& MessageText() const { return MessageText_; }

    // The current step of the dialogue: empty before the first, "Соединение закрыто" after each.
    const std::string& StatusText() const { return StatusText_; }

    // The server's most recent complete reply, whole, with the password masked as in ErrorSend;
    // it tells a host which reply ended a dialogue that closed without ErrorSend.
    const std::string& ReplyText() const { return ReplyText_; }

    // The contained socket control. Its DataArrival and SendComplete events belong to the
    // component; the others are free for the host.
    Winsock& Winsock1() { return *Winsock1_; }

    // Events, raised synchronously from inside Send or the socket's notifications. Unset
    // callbacks are not called. Sent comes once the server has accepted the message and QUIT has
    // been sent; ErrorSend carries the failure (a server reply of 400 or more, whole); StatusChange
    // carries every new step text and each progress text of the greeting wait.
    struct EventHandlers {
        std::function<void()> Sent;
        std::function<void(const std::string& Description)> ErrorSend;
        std::function<void(const std::string& Description)> StatusChange;
    };
    EventHandlers Events;

  private:
    enum class ComposeOn { ThisThread, OwnThread };
    std::optional<std::string> Prepare(ComposeOn where);
    // Whether a preparation started after this one has stored its message.
    bool Superseded(uint64_t preparation) const;
    void ConnectAndWait();
    void OnDataArrival();
    void OnSendComplete();
    void HandleReply(const std::string& reply);
    void SendMessageText();
    void SendNextRecipient();
    void Quit();
    // Both send paths: hands data to SendData; a failure ends the dialogue and gives false.
    bool Transmit(TypedValue data);
    // Whether Send may start a connection: no dialogue is under way.
    bool SocketIsFree() const;
    bool WillAuthenticate() const;
    void SetStatusText(std::string_view text);
    // By value: a handler that pumps messages may see StatusText change meanwhile.
    void RaiseStatusChange(std::string text);
    void RaiseErrorSend(const std::string& text);
    // ErrorSend with text, then EndDialogue.
    void EndWithError(const std::string& text);
    // Closes the socket, clears Busy and sets "Соединение закрыто".
    void EndDialogue();

    std::string StatusText_;
    std::string ReplyText_;
    bool WaitingForGreeting_ = false;
    Bytes MessageText_;
    std::size_t MessageTextPartEnd_ = 0;  // only the lines before it can begin with "."
    bool Composing_ = false;              // a Send further up the stack is composing
    uint64_t Preparations_ = 0;           // preparations started
    uint64_t StoredPreparation_ = 0;      // the one whose message MessageText_ holds
    std::deque<std::string> Recipients_;
    SmtpReplyAssembler Replies_;
    std::deque<Bytes> Unsent_;  // the rest of the data, sent piece by piece as each goes out
    std::unique_ptr<Winsock> Winsock1_;
};

}  // namespace quillpost

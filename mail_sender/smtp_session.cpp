#include <algorithm>
#include <chrono>

#include "common/error_record.h"
#include "mail_sender/secret_mask.h"
#include "mail_sender/secure_failure_text.h"
#include "mail_sender/send_failure_text.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_commands.h"
#include "mail_sender/smtp_dialogue.h"
#include "message/message_composer.h"
#include "socket_control/tls_errors.h"
#include "socket_control/winsock.h"

namespace quillpost {
namespace {

// RFC 5321, section 4.5.3.2.
constexpr int32_t kCommandReplySeconds = 5 * 60;
constexpr int32_t kDataBlockSeconds = 3 * 60;
constexpr int32_t kEndOfDataReplySeconds = 10 * 60;

// A server may echo what it was sent, and its reply is shown to the user.
std::string WithoutPassword(std::string text, const std::string& login,
                            const std::string& password) {
    // Every form the password goes out in: AUTH LOGIN's line, AUTH PLAIN's response, itself.
    return MaskSecret(MaskSecret(MaskSecret(std::move(text), EncodeTextBase64(password)),
                                 AuthPlainResponse(login, password)),
                      password);
}

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace

void SMTP::ListenToSocket() {
    WinsockEvents& events = Winsock1_->Events;
    events.Connect = [this] { Connected_ = true; };
    events.DataArrival = [this](int32_t) { OnDataArrival(); };
    events.OnClose = [this] { OnSocketClosed(0); };
    events.Error = [this](int16_t number, std::string& description, int32_t, const std::string&,
                          const std::string&, int32_t, bool&) {
        const auto error = static_cast<int32_t>(static_cast<uint16_t>(number));
        if (IsTlsErrorNumber(error)) {
            OnTlsFailure(description);
            return;
        }
        Connected_ ? OnSocketClosed(error) : OnConnectFailed(error);
    };
    events.SecureConnect = [this] { OnSecureConnect(); };
    events.SendComplete = [this] { OnSendComplete(); };
    events.SendProgress = [this](int32_t bytesSent, int32_t) { OnSendProgress(bytesSent); };
}

void SMTP::OnDataArrival() {
    TypedValue arrival;
    Winsock1_->GetData(arrival, static_cast<int32_t>(TypeCode::Text));
    if (arrival.Type() == TypeCode::Text && Phase_ != Phase::Idle) {
        Replies_.Add(arrival.As<std::string>());
    }
    // A reply may end the dialogue, and the host's handlers may start the next one; what is
    // still collected then belongs to neither.
    while (Phase_ != Phase::Idle) {
        std::optional<std::string> reply = Replies_.TakeReply();
        if (!reply) {
            break;
        }
        HandleReply(*reply);
    }
    if (Replies_.TooLong()) {
        Phase_ == Phase::Quitting ? DropConnection() : EndWithError(ReplyTooLongText(Step()));
    }
}

void SMTP::OnSocketClosed(int32_t error) {
    switch (Phase_) {
        case Phase::Idle:
            return;
        case Phase::Quitting:
            DropConnection();
            return;
        case Phase::Greeting:
        case Phase::Dialogue:
            EndWithError(ConnectionLostText(Step(), error));
            return;
    }
}

void SMTP::OnConnectFailed(int32_t error) {
    if (Phase_ == Phase::Greeting) {
        EndWithError(ConnectFailureText(MailServer, MailServerPort, error));
    }
}

// SendData replaces whatever is still waiting to go out, so each later piece, the end-of-data
// line last, is handed over only once the one before has gone out whole.
void SMTP::OnSendComplete() {
    if (!Unsent_.empty()) {
        Bytes next = std::move(Unsent_.front());
        Unsent_.pop_front();
        Transmit(std::move(next));
    } else if (Data_ == DataState::Going) {
        Data_ = DataState::Out;
        StartLimit(kEndOfDataReplySeconds);
    }
}

void SMTP::OnSendProgress(int32_t bytesSent) {
    if (Data_ != DataState::Going) {
        return;
    }
    StartLimit(kDataBlockSeconds);
    MessageSent_ += bytesSent;
    if (Events.MessageProgress) {
        Events.MessageProgress(MessageSent_, MessageTotal_);
    }
}

void SMTP::OnTimeLimit() {
    Phase_ == Phase::Quitting ? DropConnection() : EndWithError(TimeoutText(Step(), LimitSeconds_));
}

void SMTP::HandleReply(const std::string& reply) {
    if (Phase_ == Phase::Quitting) {
        // The reply to QUIT: the connection can go.
        SetStatusText(smtp_step::Closed);
        DropConnection();
        return;
    }
    Phase_ = Phase::Dialogue;
    ReplyText_ = WithoutPassword(reply, AuthLogin, AuthPassword);
    const double code = ReplyCode(reply);
    // Nothing may answer the message before all of it has gone out (RFC 5321, section 4.1.1.4).
    if (Data_ == DataState::Going) {
        EndWithError(code >= 400 ? ReplyText_ : EarlyReplyText(Step(), ReplyText_));
        return;
    }
    if (Encrypted() && ActOnSecureReply(code, reply)) {
        return;
    }
    ActOnReply(code);
}

void SMTP::ActOnReply(double code) {
    const Credentials credentials = WillAuthenticate() ? Credentials::Given : Credentials::Missing;
    switch (NextAction(code, StatusText_, credentials, SmtpUtf8Support())) {
        case DialogueAction::Identify:
            SetStatusText(smtp_step::Identifying);
            // RFC 4954 offers AUTH only after EHLO, and RFC 6531 SMTPUTF8.
            SendCommand(credentials == Credentials::Given || Utf8Address_
                            ? EhloCommand(Winsock1_->LocalHostName())
                            : HeloCommand(Winsock1_->LocalHostName()));
            return;
        case DialogueAction::Authenticate:
            SetStatusText(smtp_step::Authenticating);
            SendCommand(std::string(kAuthLoginCommand));
            return;
        case DialogueAction::SendLogin:
            SetStatusText(smtp_step::SendingLogin);
            SendCommand(EncodeTextBase64(AuthLogin) + std::string(kCrLf));
            return;
        case DialogueAction::SendPassword:
            SetStatusText(smtp_step::SendingPassword);
            SendCommand(EncodeTextBase64(AuthPassword) + std::string(kCrLf));
            return;
        case DialogueAction::SetSender:
            SendSender();
            return;
        case DialogueAction::SetRecipient:
            SendNextRecipient();
            return;
        case DialogueAction::StartData:
            SetStatusText(smtp_step::StartingData);
            SendCommand(std::string(kDataCommand));
            return;
        case DialogueAction::SendMessage:
            SetStatusText(smtp_step::SendingMessage);
            SendMessageText();
            return;
        case DialogueAction::Quit:
            Quit();
            return;
        case DialogueAction::Ignore:
            return;
        case DialogueAction::Fail:
            EndWithError(RefusalText());
            return;
        case DialogueAction::RefuseAddress:
            RefuseAddress();
            return;
        case DialogueAction::Close:
            EndWithError(EndingReplyText(Step(), ReplyText_));
            return;
    }
}

void SMTP::SendSender() {
    const uint64_t size = MessageText_.size();
    if (Capabilities_.SizeLimit && size > *Capabilities_.SizeLimit) {
        EndWithError(TooLargeText(size, *Capabilities_.SizeLimit));
        return;
    }
    SetStatusText(smtp_step::SettingSender);
    LastRecipient_.reset();
    SendCommand(EnvelopeCommand(
        MailFromCommand(Sender_, Utf8Address_ ? EnvelopeText::Utf8 : EnvelopeText::Ascii)));
}

void SMTP::SendNextRecipient() {
    // The list is empty only when a restarted dialogue asks for the recipients again.
    if (Recipients_.empty()) {
        EndWithError(std::string(kNoRecipientText));
        return;
    }
    if (!SendCommand(EnvelopeCommand(RcptToCommand(Recipients_.front().Wire)))) {
        return;
    }
    LastRecipient_ = std::move(Recipients_.front().Typed);
    Recipients_.pop_front();
    SetStatusText(Recipients_.empty() ? smtp_step::SettingRecipient : smtp_step::SettingSender);
}

TypedValue SMTP::EnvelopeCommand(std::string command) const {
    if (Utf8Address_) {
        return ToBytes(command);
    }
    return command;
}

// Only the reply to EHLO is asked; the dialogue table looks at it only there.
SmtpUtf8 SMTP::SmtpUtf8Support() const {
    if (!Utf8Address_) {
        return SmtpUtf8::NotNeeded;
    }
    return ParseCapabilities(ReplyText_).SmtpUtf8 ? SmtpUtf8::Offered : SmtpUtf8::Missing;
}

// A refused recipient is named before the server's reply, which often does not say which one.
std::string SMTP::RefusalText() const {
    const bool answersRecipient =
        StatusText_ == smtp_step::SettingSender || StatusText_ == smtp_step::SettingRecipient;
    return answersRecipient && LastRecipient_ ? RecipientRefusedText(*LastRecipient_, ReplyText_)
                                              : ReplyText_;
}

// Without SMTPUTF8 an address in UTF-8 must not reach the server at all (RFC 6531, section 3.4).
void SMTP::RefuseAddress() {
    try {
        Winsock1_->SendData(std::string(kQuitCommand));
    } catch (const RaisedError&) {
        // The refusal below is what the user needs to hear either way.
    }
    EndWithError(NoSmtpUtf8Text(*Utf8Address_));
}

void SMTP::SendMessageText() {
    std::vector<Bytes> pieces = DotStuffedPieces(std::move(MessageText_), MessageTextPartEnd_);
    MessageText_.clear();
    Unsent_.clear();
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        Unsent_.push_back(std::move(pieces[i]));
    }
    Unsent_.push_back(ToBytes(kEndOfData));
    MessageSent_ = 0;
    MessageTotal_ = static_cast<int64_t>(pieces.front().size());
    for (const Bytes& piece : Unsent_) {
        MessageTotal_ += static_cast<int64_t>(piece.size());
    }
    Data_ = DataState::Going;
    StartLimit(kDataBlockSeconds);
    Transmit(std::move(pieces.front()));
}

// The 250 to the message is the moment of delivery (RFC 5321, section 6.1): whatever happens to
// QUIT or the connection afterwards does not undo it.
void SMTP::Quit() {
    SetStatusText(smtp_step::Quitting);
    Phase_ = Phase::Quitting;
    Data_ = DataState::None;
    StartLimit(kCommandReplySeconds);
    try {
        Winsock1_->SendData(std::string(kQuitCommand));
        Winsock1_->CloseSocket();
    } catch (const RaisedError&) {
        DropConnection();
    }
    Busy = false;
    SetStatusText(smtp_step::Closed);
    if (Events.Sent) {
        Events.Sent();
    }
}

std::string_view SMTP::Step() const {
    return StepSet_ ? std::string_view(StatusText_) : kConnectingStep;
}

void SMTP::StartLimit(int32_t rfcSeconds) {
    LimitSeconds_ = Timeout > 0 ? std::min(rfcSeconds, Timeout) : rfcSeconds;
    Limit_.Start(std::chrono::seconds(LimitSeconds_));
}

bool SMTP::SendCommand(TypedValue command) {
    StartLimit(kCommandReplySeconds);
    return Transmit(std::move(command));
}

bool SMTP::Transmit(TypedValue data) {
    try {
        Winsock1_->SendData(std::move(data));
        return true;
    } catch (const RaisedError& error) {
        if (Phase_ == Phase::Quitting) {
            DropConnection();
        } else if (Phase_ != Phase::Idle) {
            EndWithError(ConnectionLostText(Step(), error.Record().Number));
        }
        return false;
    }
}

void SMTP::EndWithError(const std::string& text) {
    DropConnection();
    Busy = false;
    RaiseErrorSend(text);
    if (Phase_ == Phase::Idle) {
        SetStatusText(smtp_step::Closed);
    }
}

void SMTP::Abort() {
    if (Phase_ != Phase::Greeting && Phase_ != Phase::Dialogue) {
        return;
    }
    // The end of data is never handed over, so the server keeps nothing of the message.
    DropConnection();
    Busy = false;
    SetStatusText(smtp_step::Closed);
}

void SMTP::DropConnection() {
    Phase_ = Phase::Idle;
    Data_ = DataState::None;
    Connected_ = false;
    Limit_.Stop();
    Unsent_.clear();
    Replies_.Clear();
    Winsock1_->CloseSocket();
    if (Winsock1_->State() == sckClosing) {
        Winsock1_->CloseSocket();  // a second CloseSocket does not wait for the server
    }
}

}  // namespace quillpost

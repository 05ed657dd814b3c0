#include "mail_sender/smtp.h"

#include <chrono>
#include <cstdio>

#include "common/error_record.h"
#include "mail_sender/code_page_conversion.h"
#include "mail_sender/message_composer.h"
#include "mail_sender/message_error.h"
#include "mail_sender/recipient_list.h"
#include "mail_sender/smtp_commands.h"
#include "mail_sender/smtp_dialogue.h"
#include "socket_control/winsock.h"
#include "socket_service/message_loop.h"

namespace quillpost {
namespace {

constexpr int kGreetingPasses = 50;
constexpr std::chrono::milliseconds kGreetingPassWait{100};

constexpr const char* kNoAnswerText = "Неудалось отправить письмо, т.к. сервер не отвечает.";
constexpr const char* kUnsafeSenderText =
    "Не удалось отправить письмо: адрес отправителя содержит перевод строки или нулевой символ.";
constexpr const char* kUnsafeRecipientText =
    "Не удалось отправить письмо: список получателей содержит перевод строки или нулевой символ.";
constexpr const char* kUnsafeAttachmentText =
    "Не удалось отправить письмо: имя файла вложения содержит перевод строки или нулевой символ.";
constexpr const char* kNoRecipientText =
    "Не удалось отправить письмо: в списке получателей нет ни одного адреса вида имя@домен.зона.";
constexpr const char* kMaskedSecret = "***";

// CR or LF would end an SMTP command or a header line early and let the rest pass as a command
// of its own; NUL cuts texts short further on.
bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string ProgressText(int pass) {
    char text[96];
    std::snprintf(text, sizeof text, "[%02d/%02d] Подключение к серверу. Ожидается ответ...", pass,
                  kGreetingPasses);
    return text;
}

std::string ConnectFailureText(const std::string& server, const RaisedError& error) {
    return "Не удалось подключиться к серверу «" + server + "» (ошибка " +
           std::to_string(error.Record().Number) + ").";
}

std::string TransmitFailureText(const RaisedError& error) {
    return "Не удалось передать данные серверу (ошибка " + std::to_string(error.Record().Number) +
           ").";
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) {
        text.replace(at, what.size(), with);
    }
}

// A server may echo what it was sent, and its reply is shown to the user.
std::string WithoutPassword(std::string text, const std::string& password) {
    if (!password.empty()) {
        ReplaceAll(text, EncodeTextBase64(password), kMaskedSecret);
        ReplaceAll(text, password, kMaskedSecret);
    }
    return text;
}

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace

SMTP::SMTP() : Winsock1_(std::make_unique<Winsock>()) {
    Winsock1_->Events.DataArrival = [this](int32_t) { OnDataArrival(); };
    Winsock1_->Events.SendComplete = [this] { OnSendComplete(); };
    Reset();
}

SMTP::~SMTP() = default;

void SMTP::Reset() {
    Attachments = {};
    MailServerPort = 25;
    AuthLogin.clear();
    AuthPassword.clear();
    MailTo.clear();
    MailFrom.clear();
    MailFromName.clear();
    MailToName.clear();
    MailSubject.clear();
    MailBody.clear();
    MailServer.clear();
    MailPriority = 3;
}

void SMTP::Send() {
    if (auto error = PrepareMessage()) {
        RaiseErrorSend(*error);
        return;
    }
    ConnectAndWait();
}

std::optional<std::string> SMTP::PrepareMessage() {
    RecipientList recipients = ParseRecipients(MailTo);
    if (HasLineBreakOrNul(MailFrom)) {
        return kUnsafeSenderText;
    }
    if (HasLineBreakOrNul(recipients.Cleaned)) {
        return kUnsafeRecipientText;
    }
    if (recipients.Envelope.empty()) {
        return kNoRecipientText;
    }
    for (const std::string& path : Attachments) {
        if (HasLineBreakOrNul(path)) {
            return kUnsafeAttachmentText;
        }
    }
    // Freeing the old message first keeps only one in memory; a dialogue under way keeps its
    // message until the new one is ready, so a failure here does not leave it nothing to send.
    if (SocketIsFree()) {
        MessageText_ = Bytes();
    }
    try {
        MessageText_ = ComposeMessage(MailFromName, MailFrom, MailToName, recipients.Envelope,
                                      MailSubject, MailBody, MailPriority, Attachments);
    } catch (const MessageError& error) {
        return error.what();
    }
    Recipients_ = std::move(recipients.Envelope);
    return std::nullopt;
}

void SMTP::WinsockSendData(const std::string& strMsg) {
    Transmit(strMsg);
}

std::string SMTP::Convert(const std::string& strSrc, int32_t nFromCP, int32_t nToCP) {
    return ConvertCodePage(strSrc, nFromCP, nToCP);
}

void SMTP::ConnectAndWait() {
    Winsock1_->SetLocalPort(0);
    if (!SocketIsFree()) {
        return;
    }
    Busy = true;
    Replies_.Clear();
    Unsent_.clear();
    try {
        Winsock1_->SetProtocol(sckTCPProtocol);
        Winsock1_->SetRemoteHost(MailServer);
        Winsock1_->SetRemotePort(MailServerPort);
        WaitingForGreeting_ = true;
        Winsock1_->Connect();
    } catch (const RaisedError& error) {
        WaitingForGreeting_ = false;
        EndWithError(ConnectFailureText(MailServer, error));
        return;
    }
    for (int pass = 1; WaitingForGreeting_; ++pass) {
        if (pass > kGreetingPasses) {
            WaitingForGreeting_ = false;
            EndWithError(kNoAnswerText);
            return;
        }
        platform::ProcessPendingMessages();
        RaiseStatusChange(ProgressText(pass));
        // Handles arrivals as they come instead of sleeping, so a quick greeting ends the wait.
        platform::RunUntil([this] { return !WaitingForGreeting_; }, kGreetingPassWait);
    }
}

void SMTP::OnDataArrival() {
    TypedValue arrival;
    Winsock1_->GetData(arrival, static_cast<int32_t>(TypeCode::Text));
    if (arrival.Type() == TypeCode::Text) {
        Replies_.Add(arrival.As<std::string>());
    }
    while (std::optional<std::string> reply = Replies_.TakeReply()) {
        HandleReply(*reply);
    }
}

void SMTP::HandleReply(const std::string& reply) {
    WaitingForGreeting_ = false;
    ReplyText_ = WithoutPassword(reply, AuthPassword);
    const Credentials credentials = WillAuthenticate() ? Credentials::Given : Credentials::Missing;
    switch (NextAction(ReplyCode(reply), StatusText_, credentials)) {
        case DialogueAction::Identify:
            SetStatusText(smtp_step::Identifying);
            // RFC 4954 offers AUTH only after EHLO.
            Transmit(credentials == Credentials::Given ? EhloCommand(Winsock1_->LocalHostName())
                                                       : HeloCommand(Winsock1_->LocalHostName()));
            return;
        case DialogueAction::Authenticate:
            SetStatusText(smtp_step::Authenticating);
            Transmit(std::string(kAuthLoginCommand));
            return;
        case DialogueAction::SendLogin:
            SetStatusText(smtp_step::SendingLogin);
            Transmit(EncodeTextBase64(AuthLogin) + std::string(kCrLf));
            return;
        case DialogueAction::SendPassword:
            SetStatusText(smtp_step::SendingPassword);
            Transmit(EncodeTextBase64(AuthPassword) + std::string(kCrLf));
            return;
        case DialogueAction::SetSender:
            SetStatusText(smtp_step::SettingSender);
            Transmit(MailFromCommand(MailFrom));
            return;
        case DialogueAction::SetRecipient:
            SendNextRecipient();
            return;
        case DialogueAction::StartData:
            SetStatusText(smtp_step::StartingData);
            Transmit(std::string(kDataCommand));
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
            EndWithError(ReplyText_);
            return;
        case DialogueAction::Close:
            EndDialogue();
            return;
    }
}

void SMTP::SendNextRecipient() {
    // The list is empty only when a restarted dialogue asks for the recipients again.
    if (Recipients_.empty()) {
        EndWithError(kNoRecipientText);
        return;
    }
    if (!Transmit(RcptToCommand(Recipients_.front()))) {
        return;
    }
    Recipients_.pop_front();
    SetStatusText(Recipients_.empty() ? smtp_step::SettingRecipient : smtp_step::SettingSender);
}

// SendData replaces whatever is still waiting to go out, so each later piece, the end-of-data
// line last, is handed over only once the one before has gone out whole (SendComplete).
void SMTP::SendMessageText() {
    std::vector<Bytes> pieces = DotStuffedPieces(std::move(MessageText_));
    MessageText_.clear();
    Unsent_.clear();
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        Unsent_.push_back(std::move(pieces[i]));
    }
    Unsent_.push_back(ToBytes(kEndOfData));
    Transmit(std::move(pieces.front()));
}

void SMTP::OnSendComplete() {
    if (Unsent_.empty()) {
        return;
    }
    Bytes next = std::move(Unsent_.front());
    Unsent_.pop_front();
    Transmit(std::move(next));
}

void SMTP::Quit() {
    SetStatusText(smtp_step::Quitting);
    if (!Transmit(std::string(kQuitCommand))) {
        return;
    }
    EndDialogue();
    if (Events.Sent) {
        Events.Sent();
    }
}

bool SMTP::Transmit(TypedValue data) {
    try {
        Winsock1_->SendData(std::move(data));
        return true;
    } catch (const RaisedError& error) {
        EndWithError(TransmitFailureText(error));
        return false;
    }
}

// A refused connection leaves the error state behind; it must not block every later send.
bool SMTP::SocketIsFree() const {
    return Winsock1_->State() == sckClosed || Winsock1_->State() == sckError;
}

bool SMTP::WillAuthenticate() const {
    return !IsBlank(AuthLogin) && !IsBlank(AuthPassword);
}

void SMTP::SetStatusText(std::string_view text) {
    StatusText_ = text;
    RaiseStatusChange(StatusText_);
}

void SMTP::RaiseStatusChange(std::string text) {
    if (Events.StatusChange) {
        Events.StatusChange(text);
    }
}

void SMTP::RaiseErrorSend(const std::string& text) {
    if (Events.ErrorSend) {
        Events.ErrorSend(text);
    }
}

void SMTP::EndWithError(const std::string& text) {
    RaiseErrorSend(text);
    EndDialogue();
}

void SMTP::EndDialogue() {
    Unsent_.clear();
    Winsock1_->CloseSocket();
    Busy = false;
    SetStatusText(smtp_step::Closed);
}

}  // namespace quillpost

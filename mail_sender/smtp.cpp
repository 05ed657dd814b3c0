#include "mail_sender/smtp.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "common/ansi_text.h"
#include "common/error_record.h"
#include "mail_sender/off_thread_work.h"
#include "mail_sender/recipient_list.h"
#include "mail_sender/send_failure_text.h"
#include "mail_sender/smtp_dialogue.h"
#include "message/code_page_conversion.h"
#include "message/message_composer.h"
#include "message/message_error.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost {
namespace {

constexpr int kGreetingPasses = 50;

constexpr const char* kUnsafeSenderText =
    "Не удалось отправить письмо: адрес отправителя содержит управляющий символ, «<» или «>».";
constexpr const char* kUnsafeRecipientText =
    "Не удалось отправить письмо: список получателей содержит управляющий символ, «<» или «>».";
constexpr const char* kLongSenderText =
    "Не удалось отправить письмо: адрес отправителя длиннее 254 символов.";
constexpr const char* kLongRecipientText =
    "Не удалось отправить письмо: адрес получателя длиннее 254 символов.";
constexpr const char* kUnsafeAttachmentText =
    "Не удалось отправить письмо: имя файла вложения содержит перевод строки или нулевой символ.";

// CR or LF would end an SMTP command or a header line early and let the rest pass as a command
// of its own; NUL cuts texts short further on.
bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// An address goes between "<" and ">" of MAIL FROM or RCPT TO: an angle bracket would end it
// early and let the rest pass as ESMTP parameters (RFC 5321, section 4.1.2), and a control
// character breaks the command.
bool HasUnsafeAddressCharacter(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>') {
            return true;
        }
    }
    return false;
}

// A path is at most 256 bytes with its angle brackets (RFC 5321, section 4.5.3.1.3), which keeps
// MAIL FROM and RCPT TO within a command line; a longer address made lines over 998 bytes.
bool IsTooLongForAPath(std::string_view wireAddress) {
    return wireAddress.size() > 256 - 2;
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

// Composing less than this takes a few milliseconds: it stays on the calling thread.
constexpr std::uintmax_t kOwnThreadFrom = 8 << 20;

// The attachments' total size as the files are now; one that cannot be read counts nothing here
// and is reported by the composer.
std::uintmax_t AttachmentBytes(const std::vector<std::string>& paths) {
    std::uintmax_t bytes = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        bytes += error ? 0 : size;
    }
    return bytes;
}

}  // namespace

SMTP::SMTP(std::chrono::milliseconds greetingPassWait)
    : Winsock1_(std::make_unique<Winsock>()),
      Limit_([this] { OnTimeLimit(); }),
      GreetingPassWait_(greetingPassWait) {
    ListenToSocket();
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
    Timeout = 0;
    Security = Security::None;
    CaFile.clear();
    TrustedCertificate.clear();
}

void SMTP::Send() {
    if (Composing_) {
        if (auto error = Prepare(ComposeOn::OwnThread)) {
            RaiseErrorSend(*error);
        }
        return;
    }
    Composing_ = true;
    const std::optional<std::string> error = Prepare(ComposeOn::OwnThread);
    Composing_ = false;
    if (error) {
        RaiseErrorSend(*error);
        return;
    }
    ConnectAndWait();
}

std::optional<std::string> SMTP::PrepareMessage() {
    return Prepare(ComposeOn::ThisThread);
}

std::optional<std::string> SMTP::Prepare(ComposeOn where) {
    RecipientList recipients = ParseRecipients(MailTo);
    if (HasUnsafeAddressCharacter(MailFrom)) {
        return kUnsafeSenderText;
    }
    if (HasUnsafeAddressCharacter(recipients.Cleaned)) {
        return kUnsafeRecipientText;
    }
    if (recipients.Envelope.empty()) {
        return std::string(kNoRecipientText);
    }
    for (const std::string& path : Attachments) {
        if (HasLineBreakOrNul(path)) {
            return kUnsafeAttachmentText;
        }
    }
    WireAddresses addresses;
    try {
        addresses = ToWireAddresses(MailFrom, recipients.Envelope);
    } catch (const AddressError& error) {
        return error.what();
    }
    // Measured as they go out: A-labels and UTF-8 take more than the characters typed.
    if (IsTooLongForAPath(addresses.Sender.Wire)) {
        return kLongSenderText;
    }
    for (const WireAddress& recipient : addresses.Recipients) {
        if (IsTooLongForAPath(recipient.Wire)) {
            return kLongRecipientText;
        }
    }
    // Freeing the old message first keeps only one in memory; a dialogue under way keeps its
    // message until the new one is ready, so a failure here does not leave it nothing to send.
    if (Phase_ == Phase::Idle) {
        MessageText_ = Bytes();
    }
    const uint64_t preparation = ++Preparations_;
    std::size_t textPartEnd = 0;
    // The work has copies of everything it reads: a handler may change the properties meanwhile.
    auto compose = [&textPartEnd, name = MailFromName, from = addresses.Sender.Wire,
                    toName = MailToName, envelope = addresses.WireRecipients(),
                    subject = MailSubject, body = MailBody, priority = MailPriority,
                    attachments = Attachments] {
        return ComposeMessage(name, from, toName, envelope, subject, body, priority, attachments,
                              &textPartEnd);
    };
    Bytes message;
    try {
        message = where == ComposeOn::OwnThread && AttachmentBytes(Attachments) >= kOwnThreadFrom
                      ? RunOffThread(compose)
                      : compose();
    } catch (const MessageError& error) {
        return Superseded(preparation) ? std::nullopt : std::optional<std::string>(error.what());
    }
    // A Send made while this one composed has the newer message; it stands.
    if (Superseded(preparation)) {
        return std::nullopt;
    }
    MessageText_ = std::move(message);
    MessageTextPartEnd_ = textPartEnd;
    StoredPreparation_ = preparation;
    Sender_ = std::move(addresses.Sender.Wire);
    Recipients_ = std::move(addresses.Recipients);
    Utf8Address_ = std::move(addresses.Utf8Address);
    return std::nullopt;
}

bool SMTP::Superseded(uint64_t preparation) const {
    return StoredPreparation_ > preparation;
}

void SMTP::WinsockSendData(const std::string& strMsg) {
    Transmit(strMsg);
}

std::string SMTP::Convert(const std::string& strSrc, int32_t nFromCP, int32_t nToCP) {
    return ConvertCodePage(strSrc, nFromCP, nToCP);
}

void SMTP::ConnectAndWait() {
    Winsock1_->SetLocalPort(0);
    // A dialogue that has raised Sent only waits for the reply to QUIT; it gives way.
    if (Phase_ != Phase::Idle && Phase_ != Phase::Quitting) {
        return;
    }
    DropConnection();  // that one, or a socket a failed look-up left behind
    Busy = true;
    Phase_ = Phase::Greeting;
    StepSet_ = false;
    Capabilities_ = {};
    AuthPlainSent_ = false;
    RefusedCertificate_.reset();
    try {
        Winsock1_->SetProtocol(sckTCPProtocol);
        Winsock1_->SetRemoteHost(MailServer);
        Winsock1_->SetRemotePort(MailServerPort);
        Winsock1_->Connect();
        if (Security == Security::ImplicitTls) {
            StartImplicitTls();
        }
    } catch (const RaisedError& error) {
        EndWithError(ConnectFailureText(MailServer, MailServerPort, error.Record().Number));
        return;
    }
    // A failed connection ends the wait at once through the control's Error event; only a server
    // that accepts and says nothing gets every pass.
    const auto waiting = [this] { return Phase_ == Phase::Greeting; };
    for (int pass = 1; waiting(); ++pass) {
        if (pass > kGreetingPasses) {
            EndWithError(std::string(kNoAnswerText));
            return;
        }
        platform::ProcessPendingMessages();
        if (Phase_ == Phase::Idle) {
            return;  // ended already: nothing is in progress any more
        }
        RaiseStatusChange(ProgressText(pass));
        // Handles arrivals as they come instead of sleeping, so a quick greeting ends the wait.
        platform::RunUntil([&] { return !waiting(); }, GreetingPassWait_);
    }
}

bool SMTP::WillAuthenticate() const {
    return !IsBlank(AuthLogin) && !IsBlank(AuthPassword);
}

void SMTP::SetStatusText(std::string_view text) {
    StatusText_ = text;
    StepSet_ = true;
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

}  // namespace quillpost

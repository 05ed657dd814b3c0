#include "mail_sender/smtp.h"

#include <cstdio>

#include "common/error_record.h"
#include "mail_sender/send_failure_text.h"
#include "message/address_idna.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost {
namespace {

constexpr int kGreetingPasses = 50;

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string ProgressText(int pass) {
    char text[96];
    std::snprintf(text, sizeof text, "[%02d/%02d] Подключение к серверу. Ожидается ответ...", pass,
                  kGreetingPasses);
    return text;
}

std::string StillWaitingText(int32_t seconds) {
    return "Подключение к серверу. Сервер ещё не ответил, ожидание до " + std::to_string(seconds) +
           " с...";
}

}  // namespace

SMTP::SMTP(std::chrono::milliseconds greetingPassWait)
    : GreetingPassWait_(greetingPassWait),
      Connection_(
          {.Reply = [this](const std::string& reply) { OnReply(reply); },
           .Secured = [this] { OnSecured(); },
           .DataProgress =
               [this](int64_t bytesSent, int64_t bytesTotal) {
                   if (Events.MessageProgress) {
                       Events.MessageProgress(bytesSent, bytesTotal);
                   }
               },
           .DataOut = [this] { EndOfDataSent_ = true; },
           .Ended = [this](const ConnectionEnd& end) { OnConnectionEnd(end); },
           .Transcript = [this](const TranscriptEntry& entry) { RaiseTranscript(entry); }}) {
    Reset();
}

SMTP::~SMTP() = default;

void SMTP::Reset() {
    Attachments = {};
    MailServerPort = 25;
    AuthLogin.clear();
    AuthPassword.clear();
    MailTo.clear();
    MailCc.clear();
    MailBcc.clear();
    MailReplyTo.clear();
    ReadReceipt = false;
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
    ReadyMessage.reset();
    Probe = false;
}

void SMTP::Send() {
    if (Phase_ == Phase::Idle || Phase_ == Phase::Quitting) {
        EndOfDataSent_ = false;
        SentMessage_ = Bytes();
        DataReply_.clear();
        Message_.Dropped.clear();
    }
    if (Composing_) {
        if (auto error = Prepare(ComposeOn::OwnThread)) {
            Failure_ = {.Cause = SendFailure::Kind::Message};
            RaiseErrorSend(*error);
        }
        return;
    }
    Composing_ = true;
    const std::optional<std::string> error = Prepare(ComposeOn::OwnThread);
    Composing_ = false;
    if (error) {
        Failure_ = {.Cause = SendFailure::Kind::Message};
        RaiseErrorSend(*error);
        return;
    }
    ConnectAndWait();
}

void SMTP::Abort() {
    if (Phase_ != Phase::Greeting && Phase_ != Phase::Dialogue) {
        return;
    }
    // The end of data is never handed over, so the server keeps nothing of the message.
    DropConnection();
    Busy = false;
    SetStep(Step::Closed);
}

void SMTP::ConnectAndWait() {
    Winsock1().SetLocalPort(0);
    // A dialogue that has raised Sent only waits for the reply to QUIT; it gives way.
    if (Phase_ != Phase::Idle && Phase_ != Phase::Quitting) {
        return;
    }
    DropConnection();  // that one, or a socket a failed look-up left behind
    Busy = true;
    Phase_ = Phase::Greeting;
    Capabilities_ = {};
    // Looked up and checked against the certificate as A-labels, never as the code page's bytes.
    const std::optional<std::string> server = AsciiHostName(MailServer);
    if (!server) {
        EndWithError(ServerNameRefusedText(MailServer));
        return;
    }
    ServerName_ = *server;
    try {
        Connection_.Open(ServerName_, MailServerPort, Timeout);
        if (Security == Security::ImplicitTls) {
            StartImplicitTls();
        }
    } catch (const RaisedError& error) {
        Failure_ = ConnectFailure(error.Record().Number);
        EndWithError(ConnectFailureText(MailServer, MailServerPort, error.Record().Number));
        return;
    }
    // A failed connection ends the wait at once through the control's Error event; only a server
    // that accepts and says nothing gets every pass. The passes end Send's wait, not the send: the
    // greeting is awaited on from the host's loop, within the channel's time limit.
    const auto waiting = [this] { return Phase_ == Phase::Greeting; };
    for (int pass = 1; waiting(); ++pass) {
        if (pass > kGreetingPasses) {
            RaiseStatusChange(StillWaitingText(Connection_.LimitSeconds()));
            return;
        }
        platform::ProcessPendingMessages();
        // The greeting may have come meanwhile, and the dialogue gone on or ended: the wait is
        // over, and no waiting text may follow the steps it set.
        if (!waiting()) {
            return;
        }
        RaiseStatusChange(ProgressText(pass));
        // Handles arrivals as they come instead of sleeping, so a quick greeting ends the wait.
        platform::RunUntil([&] { return !waiting(); }, GreetingPassWait_);
    }
}

bool SMTP::WillAuthenticate() const {
    return !IsBlank(AuthLogin) && !IsBlank(AuthPassword);
}

void SMTP::SetStep(Step step) {
    Step_ = step;
    RaiseStatusChange(std::string(StepText(step)));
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

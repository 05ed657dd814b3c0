#include "mail_sender/refusal_explanation.h"
#include "mail_sender/secret_mask.h"
#include "mail_sender/secure_failure_text.h"
#include "mail_sender/send_failure_text.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_commands.h"
#include "message/message_composer.h"

// The dialogue as the command channel drives it: each complete reply judged by the table, each
// end of the connection reported.
namespace quillpost {

void SMTP::OnReply(const std::string& reply) {
    if (Phase_ == Phase::Quitting) {
        // The reply to QUIT: the connection can go.
        SetStep(Step::Closed);
        DropConnection();
        return;
    }
    Phase_ = Phase::Dialogue;
    // A server may echo what it was sent, and its reply is shown to the user.
    ReplyText_ = MaskPassword(reply, AuthLogin, AuthPassword);
    const double code = ReplyCode(reply);
    // Nothing may answer the message before all of it has gone out (RFC 5321, section 4.1.1.4).
    if (Connection_.DataGoing()) {
        EndWithError(code >= 400 ? ExplainedRefusal(ReplyText_, Capabilities_.SizeLimit)
                                 : EarlyReplyText(FailureStep(), ReplyText_));
        return;
    }
    if (code == 250 && Step_ == Step::Identifying && SpeaksEhlo()) {
        Capabilities_ = ParseCapabilities(reply);
    }
    Act(NextAction(code, Step_, Security, CurrentFacts()));
}

Facts SMTP::CurrentFacts() const {
    Facts facts = Facts::None;
    const auto add = [&facts](bool holds, Facts fact) {
        if (holds) {
            facts = facts | fact;
        }
    };
    add(WillAuthenticate(), Facts::Credentials);
    add(!Connection_.Secure(), Facts::InClear);
    add(Capabilities_.StartTls, Facts::StartTlsOffered);
    add(Capabilities_.AuthPlain, Facts::PlainOffered);
    add(Capabilities_.AuthLogin, Facts::LoginOffered);
    add(Message_.Envelope.Utf8Address && !Capabilities_.SmtpUtf8, Facts::Utf8Refused);
    return facts;
}

void SMTP::Act(DialogueAction action) {
    switch (action) {
        case DialogueAction::Identify:
            Identify();
            return;
        case DialogueAction::RequestTls:
            RequestTls();
            return;
        case DialogueAction::StartTls:
            StartTlsAfterGoAhead();
            return;
        case DialogueAction::Authenticate:
            Authenticate(Step::Authenticating, std::string(kAuthLoginCommand));
            return;
        case DialogueAction::AuthenticatePlain:
            Authenticate(Step::AuthenticatingPlain, AuthPlainCommand(AuthLogin, AuthPassword));
            return;
        case DialogueAction::SendLogin:
            Authenticate(Step::SendingLogin, EncodeTextBase64(AuthLogin) + std::string(kCrLf));
            return;
        case DialogueAction::SendPassword:
            Authenticate(Step::SendingPassword,
                         EncodeTextBase64(AuthPassword) + std::string(kCrLf));
            return;
        case DialogueAction::SetSender:
            BeginTransaction();
            return;
        case DialogueAction::SetRecipient:
            NameNextRecipient();
            return;
        case DialogueAction::StartData:
            StartData();
            return;
        case DialogueAction::SendMessage:
            SendMessageText();
            return;
        case DialogueAction::Quit:
            Quit();
            return;
        case DialogueAction::Fail:
            QuitWithError(RefusalText());
            return;
        case DialogueAction::RefuseAddress:
            RefuseAddress();
            return;
        case DialogueAction::StartTlsMissing:
            EndWithError(std::string(kStartTlsNotOfferedText));
            return;
        case DialogueAction::StartTlsRefused:
            EndWithError(StartTlsRefusedText(ReplyText_));
            return;
        case DialogueAction::NoPasswordLogin:
            EndWithError(std::string(kNoPasswordLoginText));
            return;
        case DialogueAction::Close:
            EndWithError(EndingReplyText(FailureStep(), ReplyText_));
            return;
    }
}

void SMTP::OnConnectionEnd(const ConnectionEnd& end) {
    if (Phase_ == Phase::Quitting) {
        DropConnection();  // after Sent: the message is delivered
        return;
    }
    switch (end.Kind) {
        case ConnectionEnd::Kind::ConnectFailed:
            EndWithError(
                end.Addresses > 1
                    ? AllAddressesFailedText(MailServer, MailServerPort, end.Addresses, end.Error)
                    : ConnectFailureText(MailServer, MailServerPort, end.Error));
            return;
        case ConnectionEnd::Kind::Lost:
            EndWithError(ConnectionLostText(FailureStep(), end.Error));
            return;
        case ConnectionEnd::Kind::TimeLimit:
            EndWithError(TimeoutText(FailureStep(), end.Seconds));
            return;
        case ConnectionEnd::Kind::TlsFailed:
            EndWithError(SecureConnectionFailedText(FailureStep(), end.Description));
            return;
        case ConnectionEnd::Kind::ReplyTooLong:
            EndWithError(ReplyTooLongText(FailureStep()));
            return;
    }
}

std::string_view SMTP::FailureStep() const {
    // Until the dialogue sets a step of its own, Step_ is still that of the dialogue before.
    return Step_ == Step::None || Step_ == Step::Closed ? kConnectingStep : StepText(Step_);
}

void SMTP::EndWithError(const std::string& text) {
    DropConnection();
    Busy = false;
    RaiseErrorSend(text);
    if (Phase_ == Phase::Idle) {
        SetStep(Step::Closed);
    }
}

// The session outlives a refusal: the server is told goodbye (RFC 5321, section 4.1.1.10)
// rather than left with a dropped connection. The plain HELO dialogue drops it as it always has.
void SMTP::QuitWithError(const std::string& text) {
    if (SpeaksEhlo()) {
        Connection_.Close(kQuitCommand);
    }
    EndWithError(text);
}

void SMTP::DropConnection() {
    Phase_ = Phase::Idle;
    Connection_.Close();
}

}  // namespace quillpost

#include "common/error_record.h"
#include "mail_sender/secure_failure_text.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_commands.h"
#include "mail_sender/smtp_dialogue.h"
#include "socket_control/winsock.h"

// Encrypted submission: implicit TLS (RFC 8314) or STARTTLS (RFC 3207), always EHLO, AUTH PLAIN
// (RFC 4616) before AUTH LOGIN, never a credential in clear, SIZE (RFC 1870) before MAIL FROM.
namespace quillpost {

void SMTP::StartImplicitTls() {
    SetStatusText(smtp_step::Securing);
    Winsock1_->StartTls({MailServer, CaFile, TrustedCertificate});
}

bool SMTP::ActOnSecureReply(double code, const std::string& reply) {
    if (StatusText_ == smtp_step::RequestingTls) {
        if (code >= 400) {
            return false;  // the table's refusal
        }
        if (code != 220) {
            EndWithError(StartTlsRefusedText(ReplyText_));
            return true;
        }
        // Whatever came with or after the 220 came in clear and would pass as if encrypted.
        if (Replies_.HasPending() || Winsock1_->BytesReceived() > 0) {
            EndWithError(std::string(kInjectedReplyText));
            return true;
        }
        SetStatusText(smtp_step::Securing);
        try {
            Winsock1_->StartTls({MailServer, CaFile, TrustedCertificate});
        } catch (const RaisedError& error) {
            EndWithError(SecureConnectionFailedText(Step(), error.Record().Description));
        }
        return true;
    }
    if (code == 220) {
        Identify();
        return true;
    }
    if (code == 250 && StatusText_ == smtp_step::Identifying) {
        Capabilities_ = ParseCapabilities(reply);
        if (!Winsock1_->Secure()) {
            if (!Capabilities_.StartTls) {
                EndWithError(std::string(kStartTlsNotOfferedText));
                return true;
            }
            SetStatusText(smtp_step::RequestingTls);
            SendCommand(std::string(kStartTlsCommand));
            return true;
        }
        if (SmtpUtf8Support() == SmtpUtf8::Missing) {
            RefuseAddress();
            return true;
        }
        if (WillAuthenticate()) {
            Authenticate();
        } else {
            SendSender();
        }
        return true;
    }
    if (AuthPlainSent_ && StatusText_ == smtp_step::Authenticating && code < 400) {
        if (code == 235) {
            SendSender();
        } else {
            EndWithError(ReplyText_);
        }
        return true;
    }
    return false;
}

void SMTP::Identify() {
    SetStatusText(smtp_step::Identifying);
    SendCommand(EhloCommand(Winsock1_->LocalHostName()));
}

void SMTP::Authenticate() {
    if (!Capabilities_.AuthPlain && !Capabilities_.AuthLogin) {
        EndWithError(std::string(kNoPasswordLoginText));
        return;
    }
    SetStatusText(smtp_step::Authenticating);
    AuthPlainSent_ = Capabilities_.AuthPlain;
    SendCommand(AuthPlainSent_ ? AuthPlainCommand(AuthLogin, AuthPassword)
                               : std::string(kAuthLoginCommand));
}

// RFC 3207, section 4.2: after the handshake the client forgets what it knew of the server and
// asks again.
void SMTP::OnSecureConnect() {
    if (Security != Security::StartTls) {
        return;  // implicit TLS: the greeting comes next
    }
    Capabilities_ = {};
    Identify();
}

void SMTP::OnTlsFailure(const std::string& description) {
    if (Phase_ != Phase::Greeting && Phase_ != Phase::Dialogue) {
        if (Phase_ == Phase::Quitting) {
            DropConnection();  // after Sent: the message is delivered
        }
        return;
    }
    switch (const tls::Failure& failure = Winsock1_->TlsFailure(); failure.Kind) {
        case tls::FailureKind::NotTrusted:
        case tls::FailureKind::Expired:
        case tls::FailureKind::OtherName:
            RefusedCertificate_ = failure.Certificate;
            break;
        default:
            break;
    }
    EndWithError(SecureConnectionFailedText(Step(), description));
}

}  // namespace quillpost

#include "common/error_record.h"
#include "mail_sender/secure_failure_text.h"
#include "mail_sender/send_failure_text.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_commands.h"
#include "socket_control/winsock.h"

// The session half of the dialogue: from the greeting to a session ready for a message. Over TLS
// (implicit TLS of RFC 8314 or STARTTLS of RFC 3207) it always speaks EHLO, prefers AUTH PLAIN
// (RFC 4616) to AUTH LOGIN and sends no credential before the handshake is done.
namespace quillpost {

// RFC 4954 offers AUTH only after EHLO, and RFC 6531 SMTPUTF8.
bool SMTP::SpeaksEhlo() const {
    return Security != Security::None || WillAuthenticate() || Probe ||
           Message_.Envelope.Utf8Address.has_value();
}

tls::ClientOptions SMTP::TlsOptions() const {
    return {ServerName_, CaFile, TrustedCertificate};
}

void SMTP::StartImplicitTls() {
    SetStep(Step::Securing);
    Connection_.StartTls(TlsOptions());
}

// The capabilities of the reply to come replace those known; after the handshake the client
// forgets what it was told in clear (RFC 3207, section 4.2).
void SMTP::Identify() {
    SetStep(Step::Identifying);
    Capabilities_ = {};
    const Winsock& control = Winsock1();
    Connection_.Command(SpeaksEhlo()
                            ? EhloCommand(ClientName(control.LocalHostName(), control.LocalIP()))
                            : HeloCommand(control.LocalHostName()),
                        kCommandReplyLimit);
}

void SMTP::RequestTls() {
    SetStep(Step::RequestingTls);
    Connection_.Command(std::string(kStartTlsCommand), kCommandReplyLimit);
}

void SMTP::StartTlsAfterGoAhead() {
    // Whatever came with or after the 220 came in clear and would pass as if encrypted.
    if (Connection_.HasUnreadBytes()) {
        EndWithError(std::string(kInjectedReplyText));
        return;
    }
    SetStep(Step::Securing);
    try {
        Connection_.StartTls(TlsOptions());
    } catch (const RaisedError& error) {
        EndWithError(SecureConnectionFailedText(FailureStep(), error.Record().Description));
    }
}

void SMTP::OnSecured() {
    if (Security == Security::StartTls) {
        Identify();  // with implicit TLS the greeting comes next
    }
}

void SMTP::Authenticate(Step step, std::string command) {
    SetStep(step);
    Connection_.Command(std::move(command), kCommandReplyLimit);
}

void SMTP::RefuseAddress() {
    QuitWithError(NoSmtpUtf8Text(*Message_.Envelope.Utf8Address));
}

}  // namespace quillpost

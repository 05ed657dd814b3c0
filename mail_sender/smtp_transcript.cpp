#include "mail_sender/secret_mask.h"
#include "mail_sender/smtp.h"

// The dialogue for a host that shows it. The commands that carry the password are known by their
// step and shown without it whole; everything else is masked as a shown reply is, since a server
// may echo what it was sent.
namespace quillpost {

void SMTP::RaiseTranscript(TranscriptEntry entry) const {
    if (!Events.Transcript) {
        return;
    }
    if (entry.Kind == TranscriptEntry::Kind::Command && Step_ == Step::SendingPassword) {
        entry.Text = std::string(kMaskedSecret) + "\r\n";
    } else if (entry.Kind == TranscriptEntry::Kind::Command && Step_ == Step::AuthenticatingPlain) {
        entry.Text = "AUTH PLAIN " + std::string(kMaskedSecret) + "\r\n";
    } else {
        entry.Text = MaskPassword(entry.Text, AuthLogin, AuthPassword);
    }
    Events.Transcript(entry);
}

}  // namespace quillpost

#include "mail_sender/secure_failure_text.h"
#include "mail_sender/send_failure_text.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_commands.h"

// The transaction half of the dialogue: one message over a ready session, from MAIL FROM to the
// server's reply to the end of data (RFC 5321, section 3.3).
namespace quillpost {

void SMTP::BeginTransaction() {
    // RFC 1870: a message the server announces it will refuse does not go out. The plain
    // dialogue sends as it always has and leaves that to the server's reply.
    const uint64_t size = Message_.Text.size();
    if (Security != Security::None && Capabilities_.SizeLimit && size > *Capabilities_.SizeLimit) {
        EndWithError(TooLargeText(size, *Capabilities_.SizeLimit));
        return;
    }
    SetStep(Step::SettingSender);
    NextRecipient_ = 0;
    const EnvelopeText text =
        Message_.Envelope.Utf8Address ? EnvelopeText::Utf8 : EnvelopeText::Ascii;
    Connection_.Command(EnvelopeCommand(MailFromCommand(Message_.Envelope.Sender.Wire, text)),
                        kCommandReplyLimit);
}

// The envelope is never empty: a message without a recipient is refused before connecting.
void SMTP::NameNextRecipient() {
    const auto& recipients = Message_.Envelope.Recipients;
    if (!Connection_.Command(EnvelopeCommand(RcptToCommand(recipients[NextRecipient_].Wire)),
                             kCommandReplyLimit)) {
        return;
    }
    ++NextRecipient_;
    SetStep(NextRecipient_ < recipients.size() ? Step::SettingSender : Step::SettingRecipient);
}

void SMTP::SendMessageText() {
    SetStep(Step::SendingMessage);
    std::vector<Bytes> pieces = DotStuffedPieces(std::move(Message_.Text), Message_.TextPartEnd);
    Message_.Text.clear();
    Connection_.Data(std::move(pieces));
}

// The 250 to the message is the moment of delivery (RFC 5321, section 6.1): whatever happens to
// QUIT or the connection afterwards does not undo it.
void SMTP::Quit() {
    SetStep(Step::Quitting);
    Phase_ = Phase::Quitting;
    if (Connection_.Command(std::string(kQuitCommand), kCommandReplyLimit)) {
        Connection_.Finish();
    }
    Busy = false;
    SetStep(Step::Closed);
    if (Events.Sent) {
        Events.Sent();
    }
}

TypedValue SMTP::EnvelopeCommand(std::string command) const {
    if (Message_.Envelope.Utf8Address) {
        return Bytes(command.begin(), command.end());
    }
    return command;
}

// A refused recipient is named before the server's reply, which often does not say which one.
std::string SMTP::RefusalText() const {
    const bool answersRecipient =
        (Step_ == Step::SettingSender || Step_ == Step::SettingRecipient) && NextRecipient_ > 0;
    return answersRecipient
               ? RecipientRefusedText(Message_.Envelope.Recipients[NextRecipient_ - 1].Typed,
                                      ReplyText_)
               : ReplyText_;
}

}  // namespace quillpost

#include "mail_sender/refusal_explanation.h"
#include "mail_sender/send_failure_text.h"
#include "mail_sender/smtp.h"
#include "mail_sender/smtp_commands.h"

// The transaction half of the dialogue: one message over a ready session, from MAIL FROM to the
// server's reply to the end of data (RFC 5321, section 3.3). The capabilities come from the reply
// to EHLO; after HELO there are none, and the plain dialogue goes as it always has.
namespace quillpost {

// A server that offers PIPELINING (RFC 2920) gets MAIL FROM, every RCPT TO and DATA in one write.
// Their replies then come in order and are judged one by one as without it: the steps and the
// recipient cursor advance as if each command had followed the reply before, and the first
// refusal ends the transaction, so a 354 that may follow it is never acted on.
void SMTP::BeginTransaction() {
    // Without 8BITMIME the server takes 7-bit data only (RFC 6152).
    const bool eightBit = Message_.TextPart.EightBit || Message_.Envelope.Utf8Address.has_value();
    if (Message_.TextPart.EightBit && SpeaksEhlo() && !Capabilities_.EightBitMime) {
        RecodeTextPartQuotedPrintable(Message_.Text, Message_.TextPart);
    }
    // RFC 1870: a message the server announces it will refuse does not go out.
    const uint64_t size = Message_.Text.size();
    if (Capabilities_.SizeLimit && size > *Capabilities_.SizeLimit) {
        QuitWithError(TooLargeText(size, *Capabilities_.SizeLimit));
        return;
    }
    SetStep(Step::SettingSender);
    NextRecipient_ = 0;
    const WireAddresses& envelope = Message_.Envelope;
    std::string commands = MailFromCommand(
        envelope.Sender.Wire, envelope.Utf8Address ? EnvelopeText::Utf8 : EnvelopeText::Ascii,
        Capabilities_.Size ? std::optional(size) : std::nullopt,
        eightBit && Capabilities_.EightBitMime ? BodyType::EightBitMime : BodyType::Unstated);
    if (Capabilities_.Pipelining) {
        for (const WireAddress& recipient : envelope.Recipients) {
            commands += RcptToCommand(recipient.Wire);
        }
        commands += kDataCommand;
    }
    Connection_.Command(EnvelopeCommand(std::move(commands)), kCommandReplyLimit);
}

// The envelope is never empty: a message without a recipient is refused before connecting.
void SMTP::NameNextRecipient() {
    const auto& recipients = Message_.Envelope.Recipients;
    if (!Capabilities_.Pipelining &&
        !Connection_.Command(EnvelopeCommand(RcptToCommand(recipients[NextRecipient_].Wire)),
                             kCommandReplyLimit)) {
        return;
    }
    ++NextRecipient_;
    SetStep(NextRecipient_ < recipients.size() ? Step::SettingSender : Step::SettingRecipient);
}

void SMTP::StartData() {
    SetStep(Step::StartingData);
    if (!Capabilities_.Pipelining) {
        Connection_.Command(std::string(kDataCommand), kCommandReplyLimit);
    }
}

void SMTP::SendMessageText() {
    SetStep(Step::SendingMessage);
    // Kept for the host, as the server will store it: with the empty line the end of data adds.
    SentMessage_ = Message_.Text;
    SentMessage_.insert(SentMessage_.end(), kCrLf.begin(), kCrLf.end());
    std::vector<Bytes> pieces = DotStuffedPieces(std::move(Message_.Text), Message_.TextPart.End);
    Message_.Text.clear();
    Connection_.Data(std::move(pieces));
}

// The 250 to the message is the moment of delivery (RFC 5321, section 6.1): whatever happens to
// QUIT or the connection afterwards does not undo it.
void SMTP::Quit() {
    DataReply_ = ReplyText_;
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

// The refusal explained; a refused recipient is named first, since the server's reply often does
// not say which one.
std::string SMTP::RefusalText() const {
    const bool answersRecipient =
        (Step_ == Step::SettingSender || Step_ == Step::SettingRecipient) && NextRecipient_ > 0;
    return ExplainedRefusal(ReplyText_, Capabilities_.SizeLimit,
                            answersRecipient
                                ? std::optional<std::string_view>(
                                      Message_.Envelope.Recipients[NextRecipient_ - 1].Typed)
                                : std::nullopt);
}

}  // namespace quillpost

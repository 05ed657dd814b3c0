#include <algorithm>
#include <cstdint>

#include "mail_sender/smtp.h"

// A message that comes whole, for a host that stands in for a local mail program: it goes out
// as it is, every line that begins with "." dot-stuffed.
namespace quillpost {

void SMTP::UseReadyMessage(WireAddresses envelope, std::vector<std::string> dropped) {
    Bytes text = *ReadyMessage;
    // The end of data begins with CR LF: it ends the message's last line, and the server stores
    // the message without an empty line added.
    if (text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n') {
        text.resize(text.size() - 2);
    }
    const bool eightBit = std::any_of(text.begin(), text.end(), [](uint8_t b) { return b > 127; });
    Message_ = {.Text = std::move(text),
                .TextPart = {.End = SIZE_MAX},
                .Envelope = std::move(envelope),
                .Dropped = std::move(dropped),
                .Preparation = ++Preparations_,
                .EightBitAsIs = eightBit};
    NextRecipient_ = 0;
}

}  // namespace quillpost

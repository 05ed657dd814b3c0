#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "message/address_list.h"
#include "message/wire_addresses.h"

namespace quillpost {

// The lists a letter goes to, as the component's MailTo, MailCc and MailBcc hold them (the syntax
// of ParseAddressList). To must name someone; a blank Cc or Bcc names nobody.
struct RecipientFields {
    std::string_view To;
    std::string_view Cc;
    std::string_view Bcc;
};

// The recipients of a letter whose addresses, with their domains as A-labels, look like "*@*.*":
// To and Cc as the headers name them, and the envelope with the sender and every recipient kept,
// To, then Cc, then Bcc. An address that fails the pattern goes into neither; Dropped names each
// such address as typed, in the same order, so that the host can say who gets nothing.
struct RecipientList {
    std::vector<Mailbox> To;
    std::vector<Mailbox> Cc;
    WireAddresses Envelope;
    std::vector<std::string> Dropped;
};

// The list, or the Russian text that refuses it: the parser's for a malformed entry (a control
// character or a stray angle bracket gives the component's own text about those), the IDNA
// refusal of the sender's or a recipient's domain, or kNoRecipientText when no address is kept.
std::variant<RecipientList, std::string> ListRecipients(const std::string& sender,
                                                        const RecipientFields& fields);

// Whether the text has an at sign with a full stop somewhere after it ("*@*.*").
bool LooksLikeAddress(std::string_view piece);

// The Russian line that names the addresses the pattern dropped from a letter sent to the others,
// for instance "Не отправлено по адресу, не похожему на имя@домен.зона: boss@localhost"; dropped is
// not empty.
std::string DroppedRecipientsText(const std::vector<std::string>& dropped);

inline constexpr std::string_view kUnsafeRecipientText =
    "Не удалось отправить письмо: список получателей содержит управляющий символ, «<» или «>».";

}  // namespace quillpost

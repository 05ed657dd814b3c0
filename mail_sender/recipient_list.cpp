#include "mail_sender/recipient_list.h"

#include <deque>
#include <optional>

#include "mail_sender/send_failure_text.h"

namespace quillpost {
namespace {

enum class Field { To, Cc, Bcc };

struct Listed {
    Field In;
    Mailbox Entry;
};

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Appends the list's entries to listed; the error text when it has a bad entry.
std::optional<std::string> Collect(std::string_view text, Field field,
                                   std::vector<Listed>& listed) {
    if (field != Field::To && IsBlank(text)) {
        return std::nullopt;
    }
    AddressList list = ParseAddressList(text);
    if (list.Error) {
        return list.Error->Reason == AddressListError::Kind::Unsafe
                   ? std::string(kUnsafeRecipientText)
                   : std::move(list.Error->Text);
    }
    for (Mailbox& mailbox : list.Entries) {
        // A quoted local part may hold them; on the wire they would end the path early.
        if (mailbox.Address.find_first_of("<>") != std::string::npos) {
            return std::string(kUnsafeRecipientText);
        }
        listed.push_back({field, std::move(mailbox)});
    }
    return std::nullopt;
}

std::deque<std::string> Addresses(const std::vector<Listed>& listed) {
    std::deque<std::string> addresses;
    for (const Listed& entry : listed) {
        addresses.push_back(entry.Entry.Address);
    }
    return addresses;
}

}  // namespace

std::variant<RecipientList, std::string> ListRecipients(const std::string& sender,
                                                        const RecipientFields& fields) {
    std::vector<Listed> listed;
    for (const auto& [text, field] :
         {std::pair{fields.To, Field::To}, std::pair{fields.Cc, Field::Cc},
          std::pair{fields.Bcc, Field::Bcc}}) {
        if (std::optional<std::string> error = Collect(text, field, listed)) {
            return std::move(*error);
        }
    }
    try {
        // The pattern judges the address as it goes out: a domain typed with a full-width full
        // stop has an ASCII one once IDNA has mapped it.
        const WireAddresses mapped = ToWireAddresses(sender, Addresses(listed));
        std::vector<Listed> kept;
        std::vector<std::string> dropped;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (LooksLikeAddress(mapped.Recipients[i].Wire)) {
                kept.push_back(std::move(listed[i]));
            } else {
                dropped.push_back(std::move(listed[i].Entry.Address));
            }
        }
        if (kept.empty()) {
            return std::string(kNoRecipientText);
        }
        RecipientList recipients{.To = {},
                                 .Cc = {},
                                 .Envelope = ToWireAddresses(sender, Addresses(kept)),
                                 .Dropped = std::move(dropped)};
        for (std::size_t i = 0; i < kept.size(); ++i) {
            Mailbox shown{kept[i].Entry.Name, recipients.Envelope.Recipients[i].Wire};
            if (kept[i].In == Field::To) {
                recipients.To.push_back(std::move(shown));
            } else if (kept[i].In == Field::Cc) {
                recipients.Cc.push_back(std::move(shown));
            }
        }
        return recipients;
    } catch (const AddressError& error) {
        return std::string(error.what());
    }
}

bool LooksLikeAddress(std::string_view piece) {
    const std::size_t at = piece.find('@');
    return at != std::string_view::npos && piece.find('.', at + 1) != std::string_view::npos;
}

std::string DroppedRecipientsText(const std::vector<std::string>& dropped) {
    std::string text = dropped.size() == 1
                           ? "Не отправлено по адресу, не похожему на имя@домен.зона: "
                           : "Не отправлено по адресам, не похожим на имя@домен.зона: ";
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        text += (i == 0 ? "" : ", ") + dropped[i];
    }
    return text;
}

}  // namespace quillpost

#include "mail_sender/recipient_list.h"

namespace quillpost {

RecipientList ParseRecipients(std::string_view mailTo) {
    RecipientList list;
    for (char c : mailTo) {
        if (c != ' ') {
            list.Cleaned.push_back(c == ',' ? ';' : c);
        }
    }
    if (list.Cleaned.find(';') == std::string::npos) {
        list.Envelope.push_back(list.Cleaned);
        return list;
    }
    std::string_view rest = list.Cleaned;
    for (;;) {
        const std::size_t separator = rest.find(';');
        const std::string_view piece = rest.substr(0, separator);
        if (LooksLikeAddress(piece)) {
            list.Envelope.emplace_back(piece);
        }
        if (separator == std::string_view::npos) {
            return list;
        }
        rest.remove_prefix(separator + 1);
    }
}

bool LooksLikeAddress(std::string_view piece) {
    const std::size_t at = piece.find('@');
    return at != std::string_view::npos && piece.find('.', at + 1) != std::string_view::npos;
}

}  // namespace quillpost

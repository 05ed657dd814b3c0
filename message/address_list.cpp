#include "message/address_list.h"

#include <algorithm>
#include <variant>

namespace quillpost {
namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The entry as a message box can show it: a control character would end or garble the text.
std::string Shown(std::string_view entry) {
    std::string shown(entry);
    for (char& c : shown) {
        c = IsControl(c) ? '?' : c;
    }
    return shown;
}

AddressListError Refusal(AddressListError::Kind reason, std::string_view entry,
                         std::string_view named) {
    const std::string prefix = "Не удалось отправить письмо: ";
    const std::string quoted = "«" + Shown(named) + "»";
    std::string text;
    switch (reason) {
        case AddressListError::Kind::Empty:
            text = prefix + "не указан ни один адрес получателя.";
            break;
        case AddressListError::Kind::Unsafe:
            text = prefix + "в получателе " + quoted +
                   " управляющий символ или лишний знак «<» или «>».";
            break;
        case AddressListError::Kind::UnclosedQuote:
            text = prefix + "в получателе " + quoted + " не закрыта кавычка.";
            break;
        case AddressListError::Kind::Whitespace:
            text = prefix + "в адресе " + quoted + " пробел, а в адресах пробелов не бывает.";
            break;
        case AddressListError::Kind::NotAnAddress:
            text = prefix + quoted + " не адрес электронной почты (нужен вид имя@домен.зона).";
            break;
        case AddressListError::Kind::NestedGroup:
            text = prefix + "в получателе " + quoted +
                   " группа внутри группы, а группы друг в друга не вкладываются.";
            break;
        case AddressListError::Kind::GroupName:
            text = prefix + "в " + quoted +
                   " перед двоеточием адрес, а двоеточие начинает группу получателей "
                   "(«Имя группы: адрес, адрес;»).";
            break;
    }
    return {reason, std::string(entry), std::move(text)};
}

// A quoted name without its quotes and with its backslash escapes undone (RFC 5322 section
// 3.2.4); any other name as typed.
std::string NameOf(std::string_view name) {
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') {
        return std::string(name);
    }
    std::string unquoted;
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == '\\' && i + 2 < name.size()) {
            ++i;
        }
        unquoted.push_back(name[i]);
    }
    return unquoted;
}

// Where the entry's angle brackets stand outside quotes: none at all, or one "<" before one ">"
// that ends the entry. nullopt for anything else.
struct Brackets {
    std::size_t Open = std::string_view::npos;
};
std::optional<Brackets> FindBrackets(std::string_view entry) {
    Brackets brackets;
    bool quoted = false;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '<') {
            if (brackets.Open != std::string_view::npos) {
                return std::nullopt;
            }
            brackets.Open = i;
        } else if (!quoted && c == '>' &&
                   (brackets.Open == std::string_view::npos || i + 1 != entry.size())) {
            return std::nullopt;
        }
    }
    if (brackets.Open != std::string_view::npos && !entry.ends_with('>')) {
        return std::nullopt;
    }
    return brackets;
}

std::variant<Mailbox, AddressListError> ParseEntry(std::string_view entry) {
    using Kind = AddressListError::Kind;
    for (char c : entry) {
        if (IsControl(c)) {
            return Refusal(Kind::Unsafe, entry, entry);
        }
    }
    const std::optional<Brackets> brackets = FindBrackets(entry);
    if (!brackets) {
        return Refusal(Kind::Unsafe, entry, entry);
    }
    Mailbox mailbox;
    if (brackets->Open == std::string_view::npos) {
        mailbox.Address = entry;
    } else {
        mailbox.Name = NameOf(Trimmed(entry.substr(0, brackets->Open)));
        mailbox.Address =
            Trimmed(entry.substr(brackets->Open + 1, entry.size() - brackets->Open - 2));
    }
    const std::string_view address = mailbox.Address;
    if (address.find(' ') != std::string_view::npos ||
        address.find(kNoBreakSpace) != std::string_view::npos) {
        return Refusal(Kind::Whitespace, entry, address);
    }
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) {
        return Refusal(Kind::NotAnAddress, entry, address.empty() ? entry : address);
    }
    return mailbox;
}

// One piece of a list between separators, trimmed, and where its first ":" outside quotes and
// angle brackets stands.
struct Piece {
    std::string_view Text;
    std::size_t Colon = std::string_view::npos;
    bool MoreColons = false;
    bool UnclosedQuote = false;
};

// A group's name is a phrase (RFC 5322 section 3.2.5): an "@", "<" or ">" outside quotes means
// an address typed before a ":", whose letter would otherwise go to the members alone.
std::optional<AddressListError::Kind> GroupNameRefusal(std::string_view name) {
    bool quoted = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '<' || c == '>')) {
            return AddressListError::Kind::Unsafe;
        } else if (!quoted && c == '@') {
            return AddressListError::Kind::GroupName;
        }
    }
    return std::nullopt;
}

// What refuses the piece as a whole, before its mailbox is read.
std::optional<AddressListError> PieceRefusal(const Piece& piece, bool inGroup) {
    using Kind = AddressListError::Kind;
    const std::string_view text = piece.Text;
    std::optional<Kind> refused;
    if (piece.UnclosedQuote) {
        refused = Kind::UnclosedQuote;
    } else if (std::any_of(text.begin(), text.end(), IsControl)) {
        refused = Kind::Unsafe;
    } else if (piece.Colon == std::string_view::npos) {
        return std::nullopt;
    } else if (inGroup || piece.MoreColons) {
        refused = Kind::NestedGroup;
    } else {
        refused = GroupNameRefusal(text.substr(0, piece.Colon));
    }
    if (!refused) {
        return std::nullopt;
    }
    return Refusal(*refused, text, text);
}

// Adds the mailbox of the piece to the list unless the piece refuses it; of a piece that opens a
// group, the member after the group's name, if any.
void AddPiece(const Piece& piece, bool inGroup, AddressList& list) {
    list.Error = PieceRefusal(piece, inGroup);
    if (list.Error) {
        return;
    }
    std::string_view member = piece.Text;
    if (piece.Colon != std::string_view::npos) {
        member = Trimmed(member.substr(piece.Colon + 1));
    }
    if (member.empty()) {
        return;
    }
    std::variant<Mailbox, AddressListError> parsed = ParseEntry(member);
    if (auto* error = std::get_if<AddressListError>(&parsed)) {
        list.Error = std::move(*error);
        return;
    }
    list.Entries.push_back(std::get<Mailbox>(std::move(parsed)));
}

}  // namespace

AddressList ParseAddressList(std::string_view text) {
    AddressList list;
    std::size_t start = 0;
    std::size_t colon = std::string_view::npos;
    bool moreColons = false;
    bool quoted = false;
    bool angled = false;  // between "<" and ">", where a ":" belongs to the address
    bool inGroup = false;
    for (std::size_t i = 0; i <= text.size() && !list.Error; ++i) {
        const bool end = i == text.size();
        if (!end && quoted && text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (!end && text[i] == '"') {
            quoted = !quoted;
        }
        if (!end && quoted) {
            continue;
        }
        const char c = end ? ';' : text[i];
        if (c == '<' || c == '>') {
            angled = c == '<';
        } else if (c == ':' && !angled) {
            moreColons = moreColons || colon != std::string_view::npos;
            colon = colon == std::string_view::npos ? i : colon;
        }
        if (c != ';' && c != ',') {
            continue;
        }
        const std::string_view raw = text.substr(start, i - start);
        const std::string_view trimmed = Trimmed(raw);
        if (!trimmed.empty()) {
            const std::size_t lead = raw.find_first_not_of(' ');
            AddPiece({.Text = trimmed,
                      .Colon = colon == std::string_view::npos ? colon : colon - start - lead,
                      .MoreColons = moreColons,
                      .UnclosedQuote = quoted},
                     inGroup, list);
            inGroup = inGroup || colon != std::string_view::npos;
        }
        start = i + 1;
        colon = std::string_view::npos;
        moreColons = false;
        angled = false;
        // Inside a group "," separates its members and ";" ends it; a group still open at the
        // end of the text ends there, as readers take it.
        inGroup = inGroup && c == ',';
    }
    if (!list.Error && list.Entries.empty()) {
        list.Error = Refusal(AddressListError::Kind::Empty, {}, {});
    }
    if (list.Error) {
        list.Entries.clear();
    }
    return list;
}

}  // namespace quillpost

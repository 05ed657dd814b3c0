#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Address lists as a user types them or a header carries them: "addr", "Имя <addr>" and
// "\"Петров, Иван\" <addr>", separated by ";" or ",", and groups of them, "Имя группы: addr,
// addr;" (RFC 5322 section 3.4, without comments).
namespace quillpost {

// One entry of a list: the display name in UTF-8 (empty when none was given, quotes and their
// backslash escapes undone) and the address as typed.
struct Mailbox {
    std::string Name;
    std::string Address;

    bool operator==(const Mailbox&) const = default;
};

struct AddressListError {
    enum class Kind {
        Empty,          // the list names no address at all
        Unsafe,         // a control character, or "<" or ">" outside the one pair around an address
        UnclosedQuote,  // a quoted name without its closing quote
        Whitespace,     // white space inside an address
        NotAnAddress,   // no "@", or nothing before or after it
        NestedGroup,    // a group inside a group
        GroupName,      // an "@" outside quotes in a group's name: an address typed before a ":"
    };
    Kind Reason;
    // The entry as typed, trimmed; empty for Kind::Empty.
    std::string Entry;
    // The Russian text shown to the user, naming the entry.
    std::string Text;
};

// The entries of a list in order, or the error of its first bad entry. Empty pieces (";;", a
// trailing ",") are skipped; a list of nothing but those is Kind::Empty. A separator inside a
// quoted name separates nothing. Whether an address has a full stop in its domain is left to the
// sender's filter.
// A ":" outside quotes and angle brackets opens a group: its name is dropped and its members are
// entries. Inside a group "," separates the members and ";" ends the group; a group without its
// ";" ends with the text. A group that names nobody ("undisclosed-recipients:;") adds no entry,
// so a list of nothing but such groups is Kind::Empty too. A bad mailbox's error names the
// mailbox; any other error names the piece between separators (with a group's name and its first
// member).
struct AddressList {
    std::vector<Mailbox> Entries;  // empty when Error is set
    std::optional<AddressListError> Error;
};
AddressList ParseAddressList(std::string_view text);

}  // namespace quillpost

#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillpost {

// An address as the user typed it and as the wire carries it: the domain as A-labels without a
// trailing dot, the local part as it is.
struct WireAddress {
    std::string Typed;
    std::string Wire;

    bool operator==(const WireAddress&) const = default;
};

// The envelope of a message as it goes out.
struct WireAddresses {
    WireAddress Sender;
    std::deque<WireAddress> Recipients;
    // The first address, as typed, whose local part keeps letters beyond ASCII. When there is
    // one, the dialogue needs SMTPUTF8 (RFC 6531) and the headers carry the addresses in UTF-8
    // (RFC 6532).
    std::optional<std::string> Utf8Address;

    // The recipients as the wire carries them, in order.
    std::deque<std::string> WireRecipients() const;
};

// An address whose domain IDNA refuses. what() is the Russian text shown to the user, naming
// the address.
class AddressError : public std::runtime_error {
  public:
    explicit AddressError(const std::string& address);
};

// Throws AddressError for the first address whose domain IDNA refuses.
WireAddresses ToWireAddresses(const std::string& sender, const std::deque<std::string>& recipients);

}  // namespace quillpost

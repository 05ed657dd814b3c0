#include "message/wire_addresses.h"

#include <optional>

#include "common/utf8.h"
#include "message/address_idna.h"

namespace quillpost {
namespace {

// The root's empty label ends no domain of a path (RFC 5321, section 4.1.2): a typed trailing
// dot is dropped before IDNA, which would keep it.
std::string_view WithoutTrailingDot(std::string_view address) {
    const std::size_t at = address.rfind('@');
    if (at != std::string_view::npos && address.size() > at + 2 && address.ends_with('.')) {
        address.remove_suffix(1);
    }
    return address;
}

WireAddress ToWire(const std::string& typed) {
    std::optional<std::string> wire = WithAsciiDomain(WithoutTrailingDot(typed));
    if (!wire) {
        throw AddressError(typed);
    }
    return {typed, std::move(*wire)};
}

}  // namespace

AddressError::AddressError(const std::string& address)
    : std::runtime_error("Не удалось отправить письмо: в адресе «" + address +
                         "» недопустимое имя домена.") {}

std::deque<std::string> WireAddresses::WireRecipients() const {
    std::deque<std::string> wire;
    for (const WireAddress& recipient : Recipients) {
        wire.push_back(recipient.Wire);
    }
    return wire;
}

WireAddresses ToWireAddresses(const std::string& sender,
                              const std::deque<std::string>& recipients) {
    WireAddresses addresses{.Sender = ToWire(sender), .Recipients = {}, .Utf8Address = {}};
    for (const std::string& recipient : recipients) {
        addresses.Recipients.push_back(ToWire(recipient));
    }
    if (!IsAscii(addresses.Sender.Wire)) {
        addresses.Utf8Address = sender;
    }
    for (const WireAddress& recipient : addresses.Recipients) {
        if (!addresses.Utf8Address && !IsAscii(recipient.Wire)) {
            addresses.Utf8Address = recipient.Typed;
        }
    }
    return addresses;
}

}  // namespace quillpost

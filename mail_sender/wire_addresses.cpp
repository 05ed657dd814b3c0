#include "mail_sender/wire_addresses.h"

#include <optional>

#include "mail_sender/address_idna.h"

namespace quillpost {
namespace {

WireAddress ToWire(const std::string& typed) {
    std::optional<std::string> wire = WithAsciiDomain(typed);
    if (!wire) {
        throw AddressError(typed);
    }
    return {typed, std::move(*wire)};
}

}  // namespace

AddressError::AddressError(const std::string& address)
    : std::runtime_error("Не удалось отправить письмо: в адресе «" + address +
                         "» недопустимое имя домена.") {}

WireAddresses ToWireAddresses(const std::string& sender,
                              const std::deque<std::string>& recipients) {
    WireAddresses addresses{.Sender = ToWire(sender), .Recipients = {}, .NeedsSmtpUtf8 = false};
    for (const std::string& recipient : recipients) {
        addresses.Recipients.push_back(ToWire(recipient));
    }
    addresses.NeedsSmtpUtf8 = !IsAscii(addresses.Sender.Wire);
    for (const WireAddress& recipient : addresses.Recipients) {
        addresses.NeedsSmtpUtf8 = addresses.NeedsSmtpUtf8 || !IsAscii(recipient.Wire);
    }
    return addresses;
}

}  // namespace quillpost

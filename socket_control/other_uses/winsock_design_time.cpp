#include "common/numeric_value.h"
#include "socket_control/other_uses/property_bag.h"
#include "socket_control/typed_value_text.h"
#include "socket_control/winsock.h"

namespace quillpost {

namespace {

// A stored value of any kind goes through text, so that whatever reads as a number is accepted
// and anything else becomes 0.
int32_t WholeNumberOf(const TypedValue& stored) {
    return RoundToInt32(NumericValue(TextOf(stored)), "CSocket.ReadProperties");
}

const TypedValue kNoNumber = int32_t{0};
const TypedValue kNoText = std::string();

}  // namespace

void Winsock::ReadProperties(const PropertyBag& PropBag) {
    SetLocalPort(WholeNumberOf(PropBag.ReadProperty("LocalPort", kNoNumber)));
    SetProtocol(WholeNumberOf(PropBag.ReadProperty("Protocol", kNoNumber)));
    SetRemoteHost(TextOf(PropBag.ReadProperty("RemoteHost", kNoText)));
    SetRemotePort(WholeNumberOf(PropBag.ReadProperty("RemotePort", kNoNumber)));
}

void Winsock::WriteProperties(PropertyBag& PropBag) const {
    PropBag.WriteProperty("LocalPort", LocalPort(), kNoNumber);
    PropBag.WriteProperty("Protocol", Protocol(), kNoNumber);
    PropBag.WriteProperty("RemoteHost", RemoteHost(), kNoText);
    PropBag.WriteProperty("RemotePort", RemotePort(), kNoNumber);
}

void Winsock::About() {}

}  // namespace quillpost

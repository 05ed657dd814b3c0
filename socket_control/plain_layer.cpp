#include "socket_control/plain_layer_p.h"

#include "socket_control/socket_calls_p.h"

namespace quillpost {

int32_t PlainLayer::Receive(int32_t socket, Bytes& into, int32_t chunkSize) {
    return ReceiveInto(into, chunkSize,
                       [&](char* area) { return winsock::Recv(socket, area, chunkSize); });
}

StreamLayer::Outgoing PlainLayer::Pending(const SendBuffer& buffer) const {
    return buffer.Empty() ? Outgoing::None : Outgoing::Ready;
}

SendOutcome PlainLayer::Send(int32_t socket, std::span<const uint8_t> unsent) {
    const std::optional<std::size_t> taken = TakenBySend(winsock::Send(
        socket, reinterpret_cast<const char*>(unsent.data()), CallLength(unsent.size())));
    return {taken.has_value(), taken};
}

}  // namespace quillpost

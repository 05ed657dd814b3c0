#pragma once

#include "socket_control/stream_layer_p.h"

namespace quillpost {

// The bytes of a connection as they are: one receive call per receive, one send call of
// everything that waits per send.
class PlainLayer final : public StreamLayer {
  public:
    int32_t Receive(int32_t socket, Bytes& into, int32_t chunkSize) override;
    Outgoing Pending(const SendBuffer& buffer) const override;
    SendOutcome Send(int32_t socket, std::span<const uint8_t> unsent) override;
};

}  // namespace quillpost

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/typed_value.h"
#include "socket_control/send_buffer.h"

namespace quillpost {

// What a send call did.
struct SendOutcome {
    bool Took = false;  // the socket took bytes: a write notification is to carry on
    // Bytes of the buffer that have now gone out: a SendProgress is owed for them.
    std::optional<std::size_t> Plain;
};

// What the bytes of a TCP connection pass through between the socket and the control's buffers:
// nothing (PlainLayer) or a TLS session (TlsLayer). The control's notifications speak to the
// layer in place and never ask which one it is. The hooks after Send have nothing to do for
// plain bytes, so only a session overrides them.
//
// A call makes at most one send call. A socket call that fails raises the platform's number with
// Source "CSocket.SendData" (a send) or "CSocket.RecvToBuffer" (a receive); a send that would
// block is no failure.
class StreamLayer {
  public:
    // What still waits to go out besides what the socket has taken.
    enum class Outgoing {
        None,   // nothing: the socket has taken every byte handed over
        Ready,  // Send has bytes to send
        Held,   // the buffer's bytes wait until the session is secure
    };

    // What the bytes received last did to the layer's session.
    enum class Change { None, Secured, Failed };

    virtual ~StreamLayer() = default;

    // Appends the plain bytes that come from the socket to `into` and returns how many;
    // chunkSize is what one receive call may take.
    virtual int32_t Receive(int32_t socket, Bytes& into, int32_t chunkSize) = 0;
    virtual Outgoing Pending(const SendBuffer& buffer) const = 0;
    // One send call toward the socket; unsent are the buffer's bytes not yet gone out.
    virtual SendOutcome Send(int32_t socket, std::span<const uint8_t> unsent) = 0;

    // After a receive: sends what the layer has to answer, or what it can send now.
    virtual SendOutcome Flush(int32_t /*socket*/, std::span<const uint8_t> /*unsent*/) {
        return {};
    }
    // Secured is told once; Failed holds until the connection ends.
    virtual Change TakeChange() { return Change::None; }
    // The buffer was replaced: bytes in flight no longer count as its own.
    virtual void ForgetPlainInFlight() {}
    // The control closes its sending side; the layer says its last words first.
    virtual SendOutcome Close(int32_t /*socket*/) { return {}; }
};

}  // namespace quillpost

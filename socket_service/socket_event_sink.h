#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillpost::ws2_32_dll {

// What the socket service calls on the control that owns a socket or a host look-up. The service
// knows controls only through this interface and only by weak handles: a control that has gone
// away is never called. Both calls may raise a RaisedError; the service drops it.
class SocketEventSink {
  public:
    virtual ~SocketEventSink() = default;

    // A notification for the owner's socket: lngEvent is one event bit (read 1, write 2,
    // accept 8, connect 16, close 32), lngError 0 or a Windows Sockets error number (0..65535).
    virtual void PostSocketEvent(int32_t lngEvent, int32_t lngError) = 0;

    // A look-up completion: on success the request handle, the first IPv4 address (network
    // order), the official name and 0; on failure 0, 0, an empty name and the error number.
    virtual void PostGetHostEvent(int32_t lngRequest, uint32_t lngAddress, std::string& strHostName,
                                  int32_t& lngError) = 0;

    // Just before a successful look-up's PostGetHostEvent: every address of the result, in its
    // order (network order; the first is lngAddress), for an owner that tries them in turn.
    virtual void PostHostAddresses(int32_t /*lngRequest*/,
                                   const std::vector<uint32_t>& /*lngAddresses*/) {}
};

// How the service holds a control: never owning, never dangling.
using SinkHandle = std::weak_ptr<SocketEventSink>;

// A live reference to the control, held while it is called, or nullptr when it has gone away.
std::shared_ptr<SocketEventSink> ObjectFromPointer(const SinkHandle& handle);

}  // namespace quillpost::ws2_32_dll

#pragma once

#include "socket_service/socket_event_sink.h"

namespace quillpost {

class Winsock;

// What the socket service holds of a Winsock: it forwards the service's calls to the control
// until the control detaches on its way out, and ignores them afterwards.
class WinsockEventSink final : public ws2_32_dll::SocketEventSink {
  public:
    explicit WinsockEventSink(Winsock& owner) : owner_(&owner) {}

    void Detach() { owner_ = nullptr; }

    void PostSocketEvent(int32_t lngEvent, int32_t lngError) override;
    void PostGetHostEvent(int32_t lngRequest, uint32_t lngAddress, std::string& strHostName,
                          int32_t& lngError) override;
    void PostHostAddresses(int32_t lngRequest, const std::vector<uint32_t>& lngAddresses) override;

  private:
    Winsock* owner_;
};

}  // namespace quillpost

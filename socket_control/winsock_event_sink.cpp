#include "socket_control/winsock_event_sink_p.h"

#include "socket_control/winsock.h"

namespace quillpost {

void WinsockEventSink::PostSocketEvent(int32_t lngEvent, int32_t lngError) {
    if (owner_ != nullptr) {
        owner_->PostSocketEvent(lngEvent, lngError);
    }
}

void WinsockEventSink::PostGetHostEvent(int32_t lngRequest, uint32_t lngAddress,
                                        std::string& strHostName, int32_t& lngError) {
    if (owner_ != nullptr) {
        owner_->PostGetHostEvent(lngRequest, lngAddress, strHostName, lngError);
    }
}

void WinsockEventSink::PostHostAddresses(int32_t lngRequest,
                                         const std::vector<uint32_t>& lngAddresses) {
    if (owner_ != nullptr) {
        owner_->PostHostAddresses(lngRequest, lngAddresses);
    }
}

}  // namespace quillpost

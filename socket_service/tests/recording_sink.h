#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "socket_service/socket_event_sink.h"

namespace quillpost::testing {

// A control as the socket service sees it: records every call, and may act inside one.
class RecordingSink : public ws2_32_dll::SocketEventSink {
  public:
    struct SocketEvent {
        int32_t Event;
        int32_t Error;
        bool operator==(const SocketEvent&) const = default;
    };
    struct HostEvent {
        int32_t Request;
        uint32_t Address;
        std::string Name;
        int32_t Error;
        bool operator==(const HostEvent&) const = default;
    };

    void PostSocketEvent(int32_t lngEvent, int32_t lngError) override {
        SocketEvents.push_back({lngEvent, lngError});
        if (OnSocketEvent) {
            OnSocketEvent(lngEvent, lngError);
        }
    }

    void PostGetHostEvent(int32_t lngRequest, uint32_t lngAddress, std::string& strHostName,
                          int32_t& lngError) override {
        HostEvents.push_back({lngRequest, lngAddress, strHostName, lngError});
    }

    void PostHostAddresses(int32_t lngRequest, const std::vector<uint32_t>& lngAddresses) override {
        HostAddresses.push_back({lngRequest, lngAddresses});
    }

    std::vector<SocketEvent> SocketEvents;
    std::vector<HostEvent> HostEvents;
    std::vector<std::pair<int32_t, std::vector<uint32_t>>> HostAddresses;
    std::function<void(int32_t, int32_t)> OnSocketEvent;
};

}  // namespace quillpost::testing

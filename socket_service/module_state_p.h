#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "socket_service/ws2_32_dll.h"

namespace quillpost::ws2_32_dll::detail {

// A look-up in flight: who asked and the buffer the resolver fills for this request alone.
struct PendingLookup {
    SinkHandle Owner;
    const SocketEventSink* OwnerIdentity;  // compared only, never called: DiscardLookups runs
                                           // while the owner is being torn down
    std::shared_ptr<winsock::HostEntry> Buffer;
};

// The service's process-wide state; it lives on the thread that owns the window.
struct ModuleState {
    bool ServiceStarted = false;
    int32_t MaxDatagramSize = 0;
    platform::MessageId ResolveMessage = 0;
    platform::MessageId WinsockMessage = 0;
    platform::WindowHandle Window = 0;
    platform::WindowProcedure PrevWindowProc;
    std::unordered_map<winsock::SOCKET, SinkHandle> Sockets;
    std::unordered_map<int32_t, PendingLookup> Lookups;
};

ModuleState& Module();

// Hands a look-up's result to the control that asked, if it still wants it.
void CompleteLookup(platform::WParam request, platform::LParam reply);

}  // namespace quillpost::ws2_32_dll::detail

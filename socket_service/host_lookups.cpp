#include "common/ansi_text.h"
#include "common/error_record.h"
#include "socket_service/module_state_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost::ws2_32_dll {

using detail::Module;

int32_t ResolveHost(const std::string& hostName, SinkHandle owner) {
    auto& module = Module();
    auto buffer = std::make_shared<winsock::HostEntry>();
    const int32_t request = winsock::WSAAsyncGetHostByName(module.Window, module.ResolveMessage,
                                                           ToAnsi(hostName), buffer);
    if (request == 0) {
        const int32_t error = winsock::WSAGetLastError();
        LastErrorRecord() = {error, "", "ws2_32_dll.ResolveHost"};
        return 0;
    }
    const SocketEventSink* identity = owner.lock().get();
    module.Lookups.insert_or_assign(
        request, detail::PendingLookup{std::move(owner), identity, std::move(buffer)});
    return request;
}

// The resolver keeps its own reference to each buffer, so dropping an entry never frees a
// buffer that a look-up is still to fill.
void DiscardLookups(const SocketEventSink& owner) {
    std::erase_if(Module().Lookups,
                  [&owner](const auto& entry) { return entry.second.OwnerIdentity == &owner; });
}

namespace detail {

void CompleteLookup(platform::WParam request, platform::LParam reply) {
    auto& lookups = Module().Lookups;
    const auto handle = static_cast<int32_t>(request);
    const auto it = lookups.find(handle);
    if (it == lookups.end()) {
        return;  // discarded, or its owner's window went away
    }
    int32_t error = HiWord(static_cast<int32_t>(reply));
    if (error == 0 && it->second.Buffer->Addresses.empty()) {
        // The resolver fills the buffer before it posts success: this message came while the
        // look-up is still in progress, and its own completion is yet to come.
        return;
    }
    const PendingLookup lookup = std::move(it->second);
    lookups.erase(it);
    const auto owner = ObjectFromPointer(lookup.Owner);
    if (owner == nullptr) {
        return;
    }
    if (error != 0) {
        std::string noName;
        owner->PostGetHostEvent(0, 0, noName, error);
        return;
    }
    std::string name = StringFromPointer(lookup.Buffer->Name.c_str());
    owner->PostHostAddresses(handle, lookup.Buffer->Addresses);
    owner->PostGetHostEvent(handle, lookup.Buffer->Addresses.front(), name, error);
}

}  // namespace detail
}  // namespace quillpost::ws2_32_dll

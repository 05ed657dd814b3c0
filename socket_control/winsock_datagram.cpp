#include "common/error_record.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/stream_layer_p.h"
#include "socket_control/winsock.h"
#include "socket_control/winsock_event_sink_p.h"
#include "socket_service/ws2_32_dll.h"

// What only a UDP control does: the broadcast option, datagrams out and in.
namespace quillpost {

using namespace winsock;

void Winsock::SwitchBroadcast(bool on) {
    if (on == Connection_.BroadcastOn) {
        return;
    }
    if (SetSockOpt(Connection_.SocketHandle, SocketOption::Broadcast, on ? 1 : 0) == kSocketError) {
        RaiseLastSocketError("CSocket.RemoteHost");
    }
    Connection_.BroadcastOn = on;
}

// Without RemoteHostIP the datagram waits for the look-up of RemoteHost, whose completion sends
// it.
void Winsock::SendDatagram() {
    if (Endpoints_.RemoteHostIP.empty()) {
        Lookup_.PendingAction = Lookup::Action::SendDatagram;
        Lookup_.PendingLookup = ws2_32_dll::ResolveHost(Endpoints_.RemoteHost, Sink_);
        if (Lookup_.PendingLookup == 0) {
            const ErrorRecord failure = LastErrorRecord();
            Connection_.State = sckError;
            Raise(failure.Number, failure.Description, "CSocket.SendData");
        }
        return;
    }
    const std::span<const uint8_t> unsent = Sending_.SendBuffer.Unsent();
    const std::optional<std::size_t> taken = TakenBySend(
        SendTo(Connection_.SocketHandle, reinterpret_cast<const char*>(unsent.data()),
               CallLength(unsent.size()),
               SocketAddress(InetAddr(Endpoints_.RemoteHostIP), Endpoints_.RemotePort)));
    AnnounceSent({taken.has_value(), taken});
}

// The sender of each datagram becomes the remote end.
int32_t Winsock::RecvDatagram() {
    SockAddrIn sender;
    const int32_t n =
        ReceiveInto(Receiving_.ReceiveBuffer, Receiving_.ReceiveChunkSize, [&](char* area) {
            return RecvFrom(Connection_.SocketHandle, area, Receiving_.ReceiveChunkSize, &sender);
        });
    Endpoints_.RemotePort = PortOf(sender);
    Endpoints_.RemoteHostIP = InetNtoa(sender.Address);
    Endpoints_.RemoteHost = GetHostByAddr(sender.Address).value_or(Endpoints_.RemoteHostIP);
    return n;
}

}  // namespace quillpost

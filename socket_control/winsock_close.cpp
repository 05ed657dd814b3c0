#include "common/error_record.h"
#include "socket_control/error_source_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/stream_layer_p.h"
#include "socket_control/tls_layer_p.h"
#include "socket_control/winsock.h"
#include "socket_control/winsock_event_sink_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {

using namespace winsock;

void Winsock::CloseSocket() {
    RunSwallowingErrors([&] {
        if (Connection_.SocketHandle == -1) {
            return;
        }
        if (Connection_.State == sckConnected) {
            Connection_.State = sckClosing;
            // The close goes on whatever the layer's last send meets.
            RunSwallowingErrors([&] { AnnounceSent(Stream().Close(Connection_.SocketHandle)); });
            if (Shutdown(Connection_.SocketHandle, kSdSend) == kSocketError) {
                RaiseLastSocketError("CSocket.CloseSocket");
            }
            return;
        }
        DestroySocket();
        Connection_.State = sckClosed;
    });
}

void Winsock::DestroySocket() {
    Receiving_.ReceiveBuffer = Bytes();
    // Bytes meant for this connection never reach a later one, and no completion is owed.
    Sending_ = {};
    Tls_->Reset();
    // A look-up started for this socket must not act on the next one.
    ws2_32_dll::DiscardLookups(*Sink_);
    Lookup_.PendingLookup = 0;
    if (Connection_.SocketHandle == -1) {
        return;
    }
    ws2_32_dll::UnregisterSocket(Connection_.SocketHandle);
    if (winsock::CloseSocket(Connection_.SocketHandle) == kSocketError) {
        RaiseLastSocketError("CSocket.DestroySocket");
    }
    Connection_.SocketHandle = -1;
    Connection_.IsBound = false;
    Connection_.BroadcastOn = false;
}

void Winsock::UserControl_Terminate() {
    RunSwallowingErrors([&] {
        ws2_32_dll::DiscardLookups(*Sink_);
        if (Connection_.SocketHandle != -1) {
            DestroySocket();
        }
        ws2_32_dll::CleanupWinsockService();
    });
}

}  // namespace quillpost

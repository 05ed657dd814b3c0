#include "common/error_record.h"
#include "socket_control/error_source_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/winsock.h"
#include "socket_control/winsock_event_sink_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {

using namespace winsock;

void Winsock::CloseSocket() {
    RunSwallowingErrors([&] {
        if (SocketHandle_ == -1) {
            return;
        }
        if (State_ == sckConnected) {
            State_ = sckClosing;
            if (Tls_ != nullptr) {
                CloseTls();
            }
            if (Shutdown(SocketHandle_, kSdSend) == SOCKET_ERROR) {
                RaiseLastSocketError("CSocket.CloseSocket");
            }
            return;
        }
        DestroySocket();
        State_ = sckClosed;
    });
}

void Winsock::DestroySocket() {
    ReceiveBuffer_ = Bytes();
    // Bytes meant for this connection never reach a later one, and no completion is owed.
    SendBuffer_.Clear();
    SendPending_ = false;
    DropTls();
    // A look-up started for this socket must not act on the next one.
    ws2_32_dll::DiscardLookups(*Sink_);
    PendingLookup_ = 0;
    if (SocketHandle_ == -1) {
        return;
    }
    ws2_32_dll::UnregisterSocket(SocketHandle_);
    if (winsock::CloseSocket(SocketHandle_) == SOCKET_ERROR) {
        RaiseLastSocketError("CSocket.DestroySocket");
    }
    SocketHandle_ = -1;
    IsBound_ = false;
    BroadcastOn_ = false;
}

void Winsock::UserControl_Terminate() {
    RunSwallowingErrors([&] {
        ws2_32_dll::DiscardLookups(*Sink_);
        if (SocketHandle_ != -1) {
            DestroySocket();
        }
        ws2_32_dll::CleanupWinsockService();
    });
}

}  // namespace quillpost

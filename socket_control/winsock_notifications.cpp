#include "common/error_record.h"
#include "socket_control/connection_request_p.h"
#include "socket_control/error_source_p.h"
#include "socket_control/raise_event_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/winsock.h"

namespace quillpost {

using namespace winsock;

void Winsock::PostSocketEvent(int32_t lngEvent, int32_t lngError) {
    RunWithSource("CSocket.PostSocketEvent", [&] {
        if (lngError > 0) {
            State_ = sckError;
            DestroySocket();
            RaiseErrorEvent(lngError, "");
            return;
        }
        switch (lngEvent) {
            case kFdRead:
                OnReadNotification();
                break;
            case kFdWrite:
                OnWriteNotification();
                break;
            case kFdAccept:
                OnAcceptNotification();
                break;
            case kFdConnect:
                OnConnectNotification();
                break;
            case kFdClose:
                OnCloseNotification();
                break;
            default:
                break;
        }
    });
}

void Winsock::OnReadNotification() {
    const int32_t n = RecvToBuffer();
    if (Tls_ != nullptr && !AnnounceTlsProgress()) {
        return;
    }
    BytesReceived_ += n;
    if (n > 0) {
        RaiseEvent(Events.DataArrival, static_cast<int32_t>(ReceiveBuffer_.size()));
    }
}

void Winsock::OnWriteNotification() {
    if (Tls_ != nullptr) {
        if (TlsHasUnsent()) {
            SendTlsBuffered();
            return;
        }
        if (!SendBuffer_.Empty()) {
            return;  // waits for the handshake
        }
    }
    if (!SendBuffer_.Empty()) {
        SendBufferedData();
    } else if (SendPending_) {
        SendPending_ = false;
        RaiseEvent(Events.SendComplete);
    }
}

void Winsock::OnAcceptNotification() {
    SockAddrIn peer;
    int32_t requestID = winsock::Accept(SocketHandle_, &peer);
    if (requestID == INVALID_SOCKET) {
        RaiseEvent(Events.ConnectionRequest, requestID);
        return;
    }
    ConnectionRequest offer(requestID);
    RaiseEvent(Events.ConnectionRequest, requestID);
}

void Winsock::OnConnectNotification() {
    if (SockAddrIn local; GetSockName(SocketHandle_, local) != SOCKET_ERROR) {
        LocalPort_ = PortOf(local);
        LocalIP_ = InetNtoa(local.Address);
        LocalHostName_ = GetHostByAddr(local.Address).value_or(LocalIP_);
    }
    State_ = sckConnected;
    RaiseEvent(Events.Connect);
    if (PendingTls_ && State_ == sckConnected) {
        BeginTls();
    }
}

void Winsock::OnCloseNotification() {
    for (int32_t n = RecvToBuffer(); n > 0; n = RecvToBuffer()) {
        BytesReceived_ += n;
        RaiseEvent(Events.DataArrival, static_cast<int32_t>(ReceiveBuffer_.size()));
    }
    if (Tls_ != nullptr && !AnnounceTlsProgress()) {
        return;
    }
    if (State_ != sckClosing) {
        // The peer closed first: one last attempt for what still waits.
        State_ = sckClosing;
        if (!SendBuffer_.Empty()) {
            SendBufferedData();
        }
    }
    DestroySocket();
    State_ = sckClosed;
    RaiseEvent(Events.OnClose);
}

}  // namespace quillpost

#include <utility>

#include "common/error_record.h"
#include "socket_control/connection_request_p.h"
#include "socket_control/error_source_p.h"
#include "socket_control/raise_event_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/winsock.h"

namespace quillpost {

using namespace winsock;

namespace {

// The error number raised by the body, 0 when it raises none.
template <typename Body>
int32_t PlatformErrorOf(Body&& body) {
    try {
        std::forward<Body>(body)();
        return 0;
    } catch (const RaisedError& error) {
        return error.Record().Number;
    }
}

}  // namespace

void Winsock::PostSocketEvent(int32_t lngEvent, int32_t lngError) {
    RunWithSource("CSocket.PostSocketEvent", [&] {
        if (lngError > 0) {
            EndWithError(lngError);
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
        // The local address is this machine's own, so its name is the machine's when the hosts
        // file has none for it.
        LocalHostName_ = GetHostByAddr(local.Address).value_or(GetHostName().value_or(LocalIP_));
    }
    State_ = sckConnected;
    RaiseEvent(Events.Connect);
    if (PendingTls_ && State_ == sckConnected) {
        BeginTls();
    }
}

// The close always ends the connection: the socket is destroyed and OnClose or Error follows,
// unless a handler has closed the socket itself meanwhile. A receive or send that fails here
// (the peer reset after its close) ends it with Error instead of leaving the socket behind.
void Winsock::OnCloseNotification() {
    const int32_t closing = SocketHandle_;
    for (;;) {
        int32_t n = 0;
        const int32_t error = PlatformErrorOf([&] { n = RecvToBuffer(); });
        if (error == WSAEWOULDBLOCK) {
            break;
        }
        if (error != 0) {
            EndWithError(error);
            return;
        }
        if (n == 0) {
            break;
        }
        BytesReceived_ += n;
        RaiseEvent(Events.DataArrival, static_cast<int32_t>(ReceiveBuffer_.size()));
        if (SocketHandle_ != closing) {
            return;
        }
    }
    if (Tls_ != nullptr && !AnnounceTlsProgress()) {
        return;
    }
    if (State_ != sckClosing) {
        // The peer closed first: one last attempt for what still waits.
        State_ = sckClosing;
        if (!SendBuffer_.Empty()) {
            if (const int32_t error = PlatformErrorOf([&] { SendBufferedData(); })) {
                EndWithError(error);
                return;
            }
            if (SocketHandle_ != closing) {
                return;
            }
        }
    }
    DestroySocket();
    State_ = sckClosed;
    RaiseEvent(Events.OnClose);
}

void Winsock::EndWithError(int32_t error, std::optional<std::string> description) {
    State_ = sckError;
    DestroySocket();
    RaiseErrorEvent(error, "", std::move(description));
}

}  // namespace quillpost

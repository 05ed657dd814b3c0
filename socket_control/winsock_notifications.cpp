#include <utility>

#include "common/error_record.h"
#include "socket_control/connection_request_p.h"
#include "socket_control/error_source_p.h"
#include "socket_control/raise_event_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/stream_layer_p.h"
#include "socket_control/tls_layer_p.h"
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
    if (!AnnounceLayerProgress()) {
        return;
    }
    Receiving_.BytesReceived += n;
    if (n > 0) {
        RaiseEvent(Events.DataArrival, static_cast<int32_t>(Receiving_.ReceiveBuffer.size()));
    }
}

void Winsock::OnWriteNotification() {
    switch (Stream().Pending(Sending_.SendBuffer)) {
        case StreamLayer::Outgoing::Ready:
            SendWaiting();
            return;
        case StreamLayer::Outgoing::Held:
            return;  // until the handshake is done
        case StreamLayer::Outgoing::None:
            break;
    }
    if (Sending_.SendPending) {
        Sending_.SendPending = false;
        RaiseEvent(Events.SendComplete);
    }
}

void Winsock::OnAcceptNotification() {
    SockAddrIn peer;
    int32_t requestID = winsock::Accept(Connection_.SocketHandle, &peer);
    if (requestID == kInvalidSocket) {
        RaiseEvent(Events.ConnectionRequest, requestID);
        return;
    }
    ConnectionRequest offer(requestID);
    RaiseEvent(Events.ConnectionRequest, requestID);
}

void Winsock::OnConnectNotification() {
    if (SockAddrIn local; GetSockName(Connection_.SocketHandle, local) != kSocketError) {
        Endpoints_.LocalPort = PortOf(local);
        Endpoints_.LocalIP = InetNtoa(local.Address);
        // The local address is this machine's own, so its name is the machine's when the hosts
        // file has none for it.
        Endpoints_.LocalHostName =
            GetHostByAddr(local.Address).value_or(GetHostName().value_or(Endpoints_.LocalIP));
    }
    Connection_.State = sckConnected;
    RaiseEvent(Events.Connect);
    if (Tls_->Requested() && Connection_.State == sckConnected) {
        BeginTls();
    }
}

// The close always ends the connection: the socket is destroyed and OnClose or Error follows,
// unless a handler has closed the socket itself meanwhile. A receive or send that fails here
// (the peer reset after its close) ends it with Error instead of leaving the socket behind, and
// so does a TLS session that the peer cut without close_notify.
void Winsock::OnCloseNotification() {
    const int32_t closing = Connection_.SocketHandle;
    for (;;) {
        int32_t n = 0;
        const int32_t error = PlatformErrorOf([&] { n = RecvToBuffer(); });
        if (error == kWSAEWOULDBLOCK) {
            break;
        }
        if (error != 0) {
            EndWithError(error);
            return;
        }
        if (n == 0) {
            break;
        }
        Receiving_.BytesReceived += n;
        RaiseEvent(Events.DataArrival, static_cast<int32_t>(Receiving_.ReceiveBuffer.size()));
        if (Connection_.SocketHandle != closing) {
            return;
        }
    }
    if (!AnnounceLayerProgress()) {
        return;
    }
    if (Connection_.State != sckClosing) {
        // The peer closed first: one last attempt for what still waits.
        Connection_.State = sckClosing;
        if (!Sending_.SendBuffer.Empty()) {
            if (const int32_t error = PlatformErrorOf([&] { SendBufferedData(); })) {
                EndWithError(error);
                return;
            }
            if (Connection_.SocketHandle != closing) {
                return;
            }
        }
    }
    DestroySocket();
    Connection_.State = sckClosed;
    RaiseEvent(Events.OnClose);
}

void Winsock::EndWithError(int32_t error, std::optional<std::string> description) {
    Connection_.State = sckError;
    DestroySocket();
    RaiseErrorEvent(error, "", std::move(description));
}

}  // namespace quillpost

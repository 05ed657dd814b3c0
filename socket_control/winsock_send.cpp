#include <algorithm>
#include <climits>

#include "common/error_record.h"
#include "socket_control/error_source_p.h"
#include "socket_control/raise_event_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/typed_value_bytes.h"
#include "socket_control/winsock.h"
#include "socket_control/winsock_event_sink_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {

using namespace winsock;

void Winsock::SendData(TypedValue varData) {
    try {
        if (IsUdp()) {
            if (!EnsureSocket()) {
                return;
            }
        } else if (SocketHandle_ == -1) {
            Raise(kWrongStateError, kWrongStateText, "CSocket.SendData");
        }
        SendBuffer_.Replace(BytesOf(std::move(varData)));
        TlsOutPlain_ = 0;  // a record in flight carries replaced bytes
        SendPending_ = true;
        SendBufferedData();
    } catch (const RaisedError& error) {
        if (error.Record().Number == WSAENOTSOCK) {
            Raise(kWrongStateError, kWrongStateText, "CSocket.SendData");
        }
        Raise(error.Record().Number, error.Record().Description, "CSocket.SendData");
    }
}

void Winsock::SendBufferedData() {
    SendPending_ = true;
    if (Tls_ != nullptr) {
        SendTlsBuffered();
        return;
    }
    const std::span<const uint8_t> unsent = SendBuffer_.Unsent();
    const char* data = reinterpret_cast<const char*>(unsent.data());
    const int length = static_cast<int>(std::min<size_t>(unsent.size(), INT_MAX));
    int result = 0;
    if (!IsUdp()) {
        result = Send(SocketHandle_, data, length);
    } else if (RemoteHostIP_.empty()) {
        PendingAction_ = 1;
        PendingLookup_ = ws2_32_dll::ResolveHost(RemoteHost_, Sink_);
        if (PendingLookup_ == 0) {
            const ErrorRecord failure = LastErrorRecord();
            State_ = sckError;
            Raise(failure.Number, failure.Description, "CSocket.SendData");
        }
        return;
    } else {
        result = SendTo(SocketHandle_, data, length,
                        SocketAddress(InetAddr(RemoteHostIP_), RemotePort_));
    }
    if (result == SOCKET_ERROR) {
        const int32_t error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            return;  // the platform's next write notification continues
        }
        Raise(error, "", "CSocket.SendData");
    }
    SendBuffer_.Consume(static_cast<size_t>(result));
    const auto remaining = static_cast<int32_t>(SendBuffer_.Unsent().size());
    // A send that took only part of the buffer did not fail, so the platform owes no write
    // notification; this one lets the rest go out, until a send would block and the platform's
    // own notification takes over.
    PostWriteNotification();
    RaiseEvent(Events.SendProgress, result, remaining);
}

bool Winsock::AllSent() const {
    return SendBuffer_.Empty() && (Tls_ == nullptr || !TlsHasUnsent());
}

void Winsock::PostWriteNotification() {
    platform::PostSocketMessage(ws2_32_dll::WindowHandle(), ws2_32_dll::WinsockMessage(),
                                static_cast<platform::WParam>(SocketHandle_), kFdWrite);
}

}  // namespace quillpost

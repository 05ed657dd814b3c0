#include "common/error_record.h"
#include "socket_control/error_source_p.h"
#include "socket_control/raise_event_p.h"
#include "socket_control/stream_layer_p.h"
#include "socket_control/typed_value_bytes.h"
#include "socket_control/winsock.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {

using namespace winsock;

void Winsock::SendData(TypedValue varData) {
    try {
        if (IsUdp()) {
            if (!EnsureSocket()) {
                return;
            }
        } else if (Connection_.SocketHandle == -1) {
            Raise(kWrongStateError, kWrongStateText, "CSocket.SendData");
        }
        Sending_.SendBuffer.Replace(BytesOf(std::move(varData)));
        Stream().ForgetPlainInFlight();
        SendBufferedData();
    } catch (const RaisedError& error) {
        if (error.Record().Number == kWSAENOTSOCK) {
            Raise(kWrongStateError, kWrongStateText, "CSocket.SendData");
        }
        Raise(error.Record().Number, error.Record().Description, "CSocket.SendData");
    }
}

void Winsock::SendBufferedData() {
    Sending_.SendPending = true;
    SendWaiting();
}

void Winsock::SendWaiting() {
    if (IsUdp()) {
        SendDatagram();
        return;
    }
    AnnounceSent(Stream().Send(Connection_.SocketHandle, Sending_.SendBuffer.Unsent()));
}

void Winsock::AnnounceSent(const SendOutcome& sent) {
    if (!sent.Took) {
        return;  // would block: the platform's next write notification continues
    }
    // A send that took only part of what waits did not fail, so the platform owes no write
    // notification; this one lets the rest go out, until a send would block and the platform's
    // own notification takes over.
    PostWriteNotification();
    if (sent.Plain) {
        Sending_.SendBuffer.Consume(*sent.Plain);
        RaiseEvent(Events.SendProgress, static_cast<int32_t>(*sent.Plain),
                   static_cast<int32_t>(Sending_.SendBuffer.Unsent().size()));
    }
}

bool Winsock::AllSent() const {
    return Stream().Pending(Sending_.SendBuffer) == StreamLayer::Outgoing::None;
}

void Winsock::PostWriteNotification() {
    platform::PostSocketMessage(ws2_32_dll::WindowHandle(), ws2_32_dll::WinsockMessage(),
                                static_cast<platform::WParam>(Connection_.SocketHandle), kFdWrite);
}

}  // namespace quillpost

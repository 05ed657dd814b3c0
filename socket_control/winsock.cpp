#include "socket_control/winsock.h"

#include "common/ansi_text.h"
#include "socket_control/plain_layer_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/tls_layer_p.h"
#include "socket_control/winsock_event_sink_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {

using namespace winsock;

Winsock::Winsock()
    : Tls_(std::make_unique<TlsLayer>()), Sink_(std::make_shared<WinsockEventSink>(*this)) {
    Receiving_.DatagramSize = ws2_32_dll::InitWinsockService();
}

Winsock::~Winsock() {
    UserControl_Terminate();
    // The sink is shared and may outlive the control it refers to, so it is detached before the
    // members go.
    Sink_->Detach();
}

void Winsock::SetRemoteHost(const std::string& NewValue) {
    Endpoints_.RemoteHost = NewValue;
    if (NewValue.empty() || InetAddr(ToAnsi(NewValue)) == kInaddrNone) {
        return;
    }
    Endpoints_.RemoteHostIP = NewValue;
    if (IsUdp() && EnsureSocket()) {
        SwitchBroadcast(NewValue.ends_with(".255"));
    }
}

void Winsock::SetProtocol(int32_t NewValue) {
    if (Connection_.SocketHandle == -1) {
        Connection_.Protocol = NewValue;
    }
}

bool Winsock::EnsureSocket() {
    if (Connection_.SocketHandle != -1) {
        return true;
    }
    Connection_.SocketHandle = vbSocket();
    if (Connection_.SocketHandle == -1) {
        return false;
    }
    ReadBufferSizes();
    return true;
}

int32_t Winsock::vbSocket() {
    const SOCKET s = Socket(IsUdp() ? SocketKind::Datagram : SocketKind::Stream);
    if (s == kInvalidSocket) {
        return -1;
    }
    if (!ws2_32_dll::RegisterSocket(s, Sink_)) {
        winsock::CloseSocket(s);
        return -1;
    }
    return s;
}

void Winsock::ReadBufferSizes() {
    if (IsUdp()) {
        Receiving_.ReceiveChunkSize = Receiving_.DatagramSize;
        return;
    }
    int32_t size = 0;
    Receiving_.ReceiveChunkSize =
        GetSockOpt(Connection_.SocketHandle, SocketOption::ReceiveBuffer, size) == kSocketError
            ? 0
            : size;
}

StreamLayer& Winsock::Stream() const {
    static PlainLayer plain;
    if (Tls_->Running()) {
        return *Tls_;
    }
    return plain;
}

// Windows Sockets numbers have no description text of their own.
void Winsock::RaiseErrorEvent(int32_t number, const std::string& source,
                              std::optional<std::string> text) {
    if (!Events.Error) {
        return;
    }
    auto handler = Events.Error;
    std::string description = text ? std::move(*text) : std::string();
    bool cancelDisplay = false;
    handler(static_cast<int16_t>(number), description, 0, source, "", 0, cancelDisplay);
}

}  // namespace quillpost

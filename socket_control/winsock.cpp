#include "socket_control/winsock.h"

#include "common/ansi_text.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/winsock_event_sink_p.h"
#include "socket_service/ws2_32_dll.h"
#include "tls/channel.h"

namespace quillpost {

using namespace winsock;

Winsock::Winsock() : Sink_(std::make_shared<WinsockEventSink>(*this)) {
    DatagramSize_ = ws2_32_dll::InitWinsockService();
}

Winsock::~Winsock() {
    UserControl_Terminate();
    Sink_->Detach();
}

void Winsock::SetRemoteHost(const std::string& NewValue) {
    RemoteHost_ = NewValue;
    if (NewValue.empty() || InetAddr(ToAnsi(NewValue)) == kInaddrNone) {
        return;
    }
    RemoteHostIP_ = NewValue;
    if (!IsUdp() || !EnsureSocket()) {
        return;
    }
    const bool broadcastAddress = NewValue.ends_with(".255");
    if (broadcastAddress == BroadcastOn_) {
        return;
    }
    if (SetSockOpt(SocketHandle_, SocketOption::Broadcast, broadcastAddress ? 1 : 0) ==
        SOCKET_ERROR) {
        RaiseLastSocketError("CSocket.RemoteHost");
    }
    BroadcastOn_ = broadcastAddress;
}

void Winsock::SetProtocol(int32_t NewValue) {
    if (SocketHandle_ == -1) {
        Protocol_ = NewValue;
    }
}

bool Winsock::EnsureSocket() {
    if (SocketHandle_ != -1) {
        return true;
    }
    SocketHandle_ = vbSocket();
    if (SocketHandle_ == -1) {
        return false;
    }
    ReadBufferSizes();
    return true;
}

int32_t Winsock::vbSocket() {
    const SOCKET s = Socket(IsUdp() ? SocketKind::Datagram : SocketKind::Stream);
    if (s == INVALID_SOCKET) {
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
        ReceiveChunkSize_ = DatagramSize_;
        return;
    }
    int32_t size = 0;
    ReceiveChunkSize_ =
        GetSockOpt(SocketHandle_, SocketOption::ReceiveBuffer, size) == SOCKET_ERROR ? 0 : size;
}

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

void Winsock::About() {}

}  // namespace quillpost

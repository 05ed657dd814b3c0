#include "common/error_record.h"
#include "socket_control/connection_request_p.h"
#include "socket_control/error_source_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/winsock.h"
#include "socket_control/winsock_event_sink_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {

using namespace winsock;

namespace {

inline constexpr int kListenBacklog = 5;

}  // namespace

void Winsock::Bind(int32_t& lngLocalPort, std::string& strLocalIP) {
    RunWithSource("CSocket.Bind", [&] {
        if (!EnsureSocket()) {
            return;
        }
        if (!strLocalIP.empty()) {
            LocalIP_ = strLocalIP;
        }
        if (lngLocalPort > 0) {
            LocalPort_ = lngLocalPort;
        }
        uint32_t address = 0;  // any local address
        if (!LocalIP_.empty()) {
            address = InetAddr(LocalIP_);
            if (address == kInaddrNone) {
                Raise(WSAEADDRNOTAVAIL, "", "CSocket.Bind");
            }
        }
        if (winsock::Bind(SocketHandle_, SocketAddress(address, LocalPort_)) == SOCKET_ERROR) {
            RaiseLastSocketError("CSocket.Bind");
        }
        IsBound_ = true;
    });
}

void Winsock::Listen() {
    RunWithSource("CSocket.Listen", [&] {
        if (!EnsureSocket()) {
            return;
        }
        if (!IsBound_) {
            int32_t keepPort = 0;
            std::string keepAddress;
            Bind(keepPort, keepAddress);
        }
        if (winsock::Listen(SocketHandle_, kListenBacklog) == SOCKET_ERROR) {
            State_ = sckError;
            RaiseLastSocketError("CSocket.Listen");
        }
        State_ = sckListening;
    });
}

void Winsock::Accept(int32_t& requestID) {
    RunWithSource("CSocket.Accept", [&] {
        ConnectionRequest::Claim(requestID);
        // A socket held before would otherwise stay open and keep routing its events here.
        if (SocketHandle_ != -1 && SocketHandle_ != requestID) {
            DestroySocket();
        }
        SocketHandle_ = requestID;
        SockAddrIn address;
        if (GetSockName(SocketHandle_, address) != SOCKET_ERROR) {
            LocalPort_ = PortOf(address);
            LocalIP_ = InetNtoa(address.Address);
            LocalHostName_ = LocalIP_;
        }
        if (GetPeerName(SocketHandle_, address) != SOCKET_ERROR) {
            RemotePort_ = PortOf(address);
            RemoteHostIP_ = InetNtoa(address.Address);
            RemoteHost_ = RemoteHostIP_;
        }
        if (int32_t type = 0; GetSockOpt(SocketHandle_, SocketOption::Type, type) != SOCKET_ERROR) {
            Protocol_ = type == kSockStream ? sckTCPProtocol : sckUDPProtocol;
        }
        ReadBufferSizes();
        if (ws2_32_dll::RegisterSocket(SocketHandle_, Sink_)) {
            State_ = sckConnected;
        }
    });
}

}  // namespace quillpost

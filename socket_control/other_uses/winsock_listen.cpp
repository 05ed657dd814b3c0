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
            Endpoints_.LocalIP = strLocalIP;
        }
        if (lngLocalPort > 0) {
            Endpoints_.LocalPort = lngLocalPort;
        }
        uint32_t address = 0;  // any local address
        if (!Endpoints_.LocalIP.empty()) {
            address = InetAddr(Endpoints_.LocalIP);
            if (address == kInaddrNone) {
                Raise(kWSAEADDRNOTAVAIL, "", "CSocket.Bind");
            }
        }
        if (winsock::Bind(Connection_.SocketHandle, SocketAddress(address, Endpoints_.LocalPort)) ==
            kSocketError) {
            RaiseLastSocketError("CSocket.Bind");
        }
        Connection_.IsBound = true;
    });
}

void Winsock::Listen() {
    RunWithSource("CSocket.Listen", [&] {
        if (!EnsureSocket()) {
            return;
        }
        if (!Connection_.IsBound) {
            int32_t keepPort = 0;
            std::string keepAddress;
            Bind(keepPort, keepAddress);
        }
        if (winsock::Listen(Connection_.SocketHandle, kListenBacklog) == kSocketError) {
            Connection_.State = sckError;
            RaiseLastSocketError("CSocket.Listen");
        }
        Connection_.State = sckListening;
    });
}

void Winsock::Accept(int32_t& requestID) {
    RunWithSource("CSocket.Accept", [&] {
        ConnectionRequest::Claim(requestID);
        // A socket held before would otherwise stay open and keep routing its events here.
        if (Connection_.SocketHandle != -1 && Connection_.SocketHandle != requestID) {
            DestroySocket();
        }
        Connection_.SocketHandle = requestID;
        SockAddrIn address;
        if (GetSockName(Connection_.SocketHandle, address) != kSocketError) {
            Endpoints_.LocalPort = PortOf(address);
            Endpoints_.LocalIP = InetNtoa(address.Address);
            Endpoints_.LocalHostName = Endpoints_.LocalIP;
        }
        if (GetPeerName(Connection_.SocketHandle, address) != kSocketError) {
            Endpoints_.RemotePort = PortOf(address);
            Endpoints_.RemoteHostIP = InetNtoa(address.Address);
            Endpoints_.RemoteHost = Endpoints_.RemoteHostIP;
        }
        if (int32_t type = 0;
            GetSockOpt(Connection_.SocketHandle, SocketOption::Type, type) != kSocketError) {
            Connection_.Protocol = type == kSockStream ? sckTCPProtocol : sckUDPProtocol;
        }
        ReadBufferSizes();
        if (ws2_32_dll::RegisterSocket(Connection_.SocketHandle, Sink_)) {
            Connection_.State = sckConnected;
        }
    });
}

}  // namespace quillpost

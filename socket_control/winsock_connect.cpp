#include "common/ansi_text.h"
#include "common/error_record.h"
#include "common/numeric_value.h"
#include "socket_control/error_source_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/typed_value_text.h"
#include "socket_control/winsock.h"
#include "socket_control/winsock_event_sink_p.h"
#include "socket_service/ws2_32_dll.h"

namespace quillpost {

using namespace winsock;

void Winsock::Connect(std::optional<TypedValue> strRemoteHost,
                      std::optional<TypedValue> lngRemotePort) {
    RunWithSource("CSocket.Connect", [&] {
        if (!EnsureSocket()) {
            return;
        }
        if (strRemoteHost) {
            if (std::string host = TextOf(*strRemoteHost); !host.empty()) {
                Endpoints_.RemoteHost = std::move(host);
            }
        }
        if (lngRemotePort) {
            if (auto port = NumberOf(*lngRemotePort)) {
                Endpoints_.RemotePort = RoundToInt32(*port, "CSocket.Connect");
            }
        }
        if (Endpoints_.RemoteHost.empty()) {
            Raise(kWSAEADDRNOTAVAIL, "", "CSocket.Connect");
        }
        Lookup_.PendingAction = Lookup::Action::Connect;
        // The host goes to the platform in the code page and reads afterwards as it came back
        // from it: a character the code page cannot show is then a question mark.
        const std::string ansiHost = ToAnsi(Endpoints_.RemoteHost);
        Endpoints_.RemoteHost = FromAnsi(ansiHost);
        const uint32_t address = InetAddr(ansiHost);
        Lookup_.Addresses.clear();
        Lookup_.NextAddress = 0;
        if (address != kInaddrNone) {
            Lookup_.Addresses = {address};
            Lookup_.NextAddress = 1;
            if (const int32_t error = ConnectTo(address)) {
                Raise(error, "", "CSocket.Connect");
            }
            return;
        }
        Connection_.State = sckResolvingHost;
        Lookup_.PendingLookup = ws2_32_dll::ResolveHost(Endpoints_.RemoteHost, Sink_);
        if (Lookup_.PendingLookup == 0) {
            // The look-up never started: show the failure in State as a failed look-up does.
            const ErrorRecord failure = LastErrorRecord();
            Connection_.State = sckError;
            DestroySocket();
            Raise(failure.Number, failure.Description, "CSocket.Connect");
        }
    });
}

bool Winsock::ConnectNextAddress() {
    if (IsUdp() || Lookup_.NextAddress >= Lookup_.Addresses.size()) {
        return false;
    }
    const uint32_t address = Lookup_.Addresses[Lookup_.NextAddress++];
    RunSwallowingErrors([&] { DestroySocket(); });
    Connection_.State = sckClosed;
    if (!EnsureSocket()) {
        EndWithError(WSAGetLastError());
        return true;
    }
    Endpoints_.RemoteHostIP = InetNtoa(address);
    if (const int32_t error = ConnectTo(address)) {
        EndWithError(error);
    }
    return true;
}

int32_t Winsock::ConnectTo(uint32_t address) {
    if (winsock::Connect(Connection_.SocketHandle, SocketAddress(address, Endpoints_.RemotePort)) !=
        kSocketError) {
        return 0;
    }
    const int32_t error = WSAGetLastError();
    if (error != kWSAEWOULDBLOCK) {
        return error;
    }
    Connection_.State = sckConnecting;
    return 0;
}

void Winsock::PostGetHostEvent(int32_t lngRequest, uint32_t lngAddress, std::string& strHostName,
                               int32_t& lngError) {
    RunWithSource("CSocket.PostGetHostEvent", [&] {
        if (lngError > 0) {
            Connection_.State = sckError;
            RaiseErrorEvent(lngError, "");
            return;
        }
        if (lngRequest == 0 || lngRequest != Lookup_.PendingLookup) {
            return;
        }
        Connection_.State = sckHostResolved;
        if (Lookup_.Addresses.empty()) {
            Lookup_.Addresses = {lngAddress};
        }
        Lookup_.NextAddress = 1;
        Endpoints_.RemoteHost = strHostName;
        Endpoints_.RemoteHostIP = InetNtoa(lngAddress);
        if (Lookup_.PendingAction == Lookup::Action::SendDatagram) {
            SendBufferedData();
        } else if (const int32_t error = ConnectTo(lngAddress)) {
            RaiseErrorEvent(error, "CSocket.PostGetHostEvent");
        }
    });
}

void Winsock::PostHostAddresses(int32_t lngRequest, const std::vector<uint32_t>& lngAddresses) {
    if (lngRequest != 0 && lngRequest == Lookup_.PendingLookup) {
        Lookup_.Addresses = lngAddresses;
    }
}

}  // namespace quillpost

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/typed_value.h"
#include "socket_control/send_buffer.h"
#include "tls/client_channel.h"
#include "tls/failure.h"

namespace quillpost {

class PropertyBag;
struct SendOutcome;
class StreamLayer;
class TlsLayer;
class WinsockEventSink;

// Values of Winsock::State().
inline constexpr int32_t sckClosed = 0;
inline constexpr int32_t sckListening = 2;
inline constexpr int32_t sckResolvingHost = 4;
inline constexpr int32_t sckHostResolved = 5;
inline constexpr int32_t sckConnecting = 6;
inline constexpr int32_t sckConnected = 7;
inline constexpr int32_t sckClosing = 8;
inline constexpr int32_t sckError = 9;

// Values of Winsock::Protocol().
inline constexpr int32_t sckTCPProtocol = 0;
inline constexpr int32_t sckUDPProtocol = 1;

// The control's events. An unset callback is not called. Events are raised synchronously, from
// inside a method (SendProgress inside SendData) or from inside the socket service's dispatch of a
// notification; a handler may call back into the control (GetData inside DataArrival, CloseSocket
// inside any event) but must not destroy the control that raised the event.
struct WinsockEvents {
    // The connection was closed (the peer closed, any last data announced) and the socket
    // destroyed. A connection that ends in a reset or a failure raises Error instead: every end
    // of a connection destroys the socket and raises exactly one of the two.
    std::function<void()> OnClose;
    // A connection started by Connect is established.
    std::function<void()> Connect;
    // A listening control accepted a connection; requestID is the new socket's handle (-1 when the
    // platform's accept failed). Pass it to Accept on another control; a request nobody accepts
    // before the handler returns is closed.
    std::function<void(int32_t requestID)> ConnectionRequest;
    // Bytes arrived; bytesTotal counts every byte waiting, not only the new ones.
    std::function<void(int32_t bytesTotal)> DataArrival;
    // An asynchronous failure: Number is the Windows Sockets error, Description is empty, Source
    // is empty for a notification's error and "CSocket.PostGetHostEvent" for a failed connect
    // after a look-up. What the handler leaves in Description and CancelDisplay is ignored.
    std::function<void(int16_t Number, std::string& Description, int32_t Scode,
                       const std::string& Source, const std::string& HelpFile, int32_t HelpContext,
                       bool& CancelDisplay)>
        Error;
    // Everything handed to the last SendData has gone out; raised once, after its last
    // SendProgress.
    std::function<void()> SendComplete;
    // A send call took bytesSent bytes; bytesRemaining are still waiting. Under TLS both count
    // plain bytes, and a call counts once the records of its bytes have gone out whole.
    std::function<void(int32_t bytesSent, int32_t bytesRemaining)> SendProgress;
    // The TLS handshake that StartTls began is done and the server's certificate passed its
    // checks; from here SendData's bytes go out encrypted. A failed handshake raises Error
    // instead (a TLS number of socket_control/tls_errors.h, its text as Description).
    std::function<void()> SecureConnect;
};

// One IPv4 TCP or UDP socket, client or server, that never blocks in its methods: the socket is
// registered with the socket service, whose notifications become the events above. Everything
// runs on the thread of the service's message loop.
//
// Methods raise quillpost::RaisedError with Windows Sockets error numbers (40006 for a wrong
// state, 6 for a port outside 0..65535) and the Source "CSocket.<method>"; GetData, CloseSocket
// and vbSocket never raise. Texts are UTF-8; on the wire they are windows-1251 bytes, and every
// count (bytes, maxLen) counts bytes.
class Winsock {
  public:
    // Starts the socket service (may raise its start-up error); no socket yet.
    Winsock();
    // UserControl_Terminate; never throws.
    ~Winsock();

    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;

    int32_t State() const { return Connection_.State; }
    int32_t SocketHandle() const { return Connection_.SocketHandle; }
    int32_t RemotePort() const { return Endpoints_.RemotePort; }
    // Stored unchecked; a value outside 0..65535 fails (error 6) when it is used.
    void SetRemotePort(int32_t NewValue) { Endpoints_.RemotePort = NewValue; }
    const std::string& RemoteHostIP() const { return Endpoints_.RemoteHostIP; }
    const std::string& RemoteHost() const { return Endpoints_.RemoteHost; }
    // A dotted address also becomes RemoteHostIP; on UDP it creates the socket and switches the
    // broadcast option on for an address ending in ".255" and off again for any other. Raises a
    // failing setsockopt with Source "CSocket.RemoteHost".
    void SetRemoteHost(const std::string& NewValue);
    int32_t Protocol() const { return Connection_.Protocol; }
    // Ignored while the control has a socket.
    void SetProtocol(int32_t NewValue);
    int32_t LocalPort() const { return Endpoints_.LocalPort; }
    void SetLocalPort(int32_t NewValue) { Endpoints_.LocalPort = NewValue; }
    const std::string& LocalIP() const { return Endpoints_.LocalIP; }
    const std::string& LocalHostName() const { return Endpoints_.LocalHostName; }
    int32_t BytesReceived() const { return Receiving_.BytesReceived; }
    // Every byte handed to SendData has been taken by the socket (with TLS, in records the socket
    // has taken), although SendComplete may still be queued: a reply that arrives now answers all
    // that was sent.
    bool AllSent() const;

    // Replaces whatever still waits to be sent with the bytes of varData and sends at once;
    // SendProgress comes before it returns, SendComplete from the loop once all is out. A byte
    // array is moved in without a copy. TCP without a socket raises 40006.
    void SendData(TypedValue varData);
    // Like GetData, without taking the bytes.
    void PeekData(TypedValue& varData, std::optional<int32_t> varType = {},
                  std::optional<int32_t> maxLen = {});
    // Binds (unless bound) and listens with a backlog of 5; State 2, or 9 when listen fails.
    void Listen();
    // Takes maxLen bytes (all when missing, 0 or more than wait) and sets varData from them by
    // the type code varType (text when missing). With nothing waiting varData is unchanged; a
    // numeric type with too few bytes leaves it unchanged, the bytes are still taken.
    void GetData(TypedValue& varData, std::optional<int32_t> varType = {},
                 std::optional<int32_t> maxLen = {});
    // Connects to the host (name or dotted address) and port given, or to RemoteHost and
    // RemotePort; a name is looked up first (State 4, then 5). The outcome comes as Connect or
    // Error. An empty host raises 10049.
    void Connect(std::optional<TypedValue> strRemoteHost = {},
                 std::optional<TypedValue> lngRemotePort = {});
    // After the connection to one address of the host failed (Error) or while it is still being
    // made: destroys the socket and connects to the next address the host's look-up gave, as
    // Connect does (Connect or Error follows, also from inside this call). False, doing nothing,
    // when no address is left (or the host was a dotted address). Never raises.
    bool ConnectNextAddress();
    // Connected: shuts the sending side (State 8) and OnClose follows when the peer closes.
    // Otherwise destroys the socket at once (State 0, no event).
    void CloseSocket();
    // Binds to strLocalIP (dotted; empty keeps LocalIP) and lngLocalPort (0 or less keeps
    // LocalPort). A LocalIP that is not dotted raises 10049.
    void Bind(int32_t& lngLocalPort, std::string& strLocalIP);
    // Takes over the connection of a ConnectionRequest; State 7 and the addresses at once.
    void Accept(int32_t& requestID);
    // A new socket of the current Protocol registered to this control, or -1; SocketHandle is
    // not changed.
    int32_t vbSocket();
    // Destroys the socket, drops pending look-ups and lets the service shut down when no socket
    // is left. Never throws.
    void UserControl_Terminate();
    // Encrypts the connection from here on: at once when connected (STARTTLS), else as soon as
    // the connection is made (implicit TLS; Connect comes first). Bytes already received stay
    // plain and untouched; SendData's bytes wait until the handshake is done (SecureConnect).
    // Then SendData, GetData, DataArrival, SendProgress and SendComplete speak of the plain bytes.
    // Only a session the server ends with close_notify ends in OnClose; one that the connection's
    // end cuts short is the Error 12152 (12157 during the handshake).
    // Raises 40006 without a TCP socket or when TLS has already been started on it.
    void StartTls(tls::ClientOptions options);
    // The handshake is done: what goes and comes is encrypted.
    bool Secure() const;
    // Why the last TLS session failed; Kind None when none has.
    const tls::Failure& TlsFailure() const;
    // The TLS session, once Secure.
    std::optional<tls::SessionSummary> TlsSession() const;

    // Does nothing.
    void About();

    // Restores and saves "LocalPort", "Protocol", "RemoteHost" and "RemotePort", in that order.
    void ReadProperties(const PropertyBag& PropBag);
    void WriteProperties(PropertyBag& PropBag) const;

    WinsockEvents Events;

  private:
    friend class WinsockEventSink;

    // Where the connection runs from and to, as last learned.
    struct Endpoints {
        std::string LocalHostName;
        std::string LocalIP;
        int32_t LocalPort = 0;
        std::string RemoteHost;
        std::string RemoteHostIP;
        int32_t RemotePort = 0;
    };
    // The socket and what holds only while it lives (IsBound, BroadcastOn).
    struct Connection {
        int32_t SocketHandle = -1;
        int32_t Protocol = sckTCPProtocol;
        int32_t State = sckClosed;
        bool IsBound = false;
        bool BroadcastOn = false;
    };
    struct Receiving {
        Bytes ReceiveBuffer;
        int32_t BytesReceived = 0;
        int32_t ReceiveChunkSize = 0;  // what one receive call asks for
        int32_t DatagramSize = 0;      // the platform's largest datagram
    };
    struct Sending {
        quillpost::SendBuffer SendBuffer;
        bool SendPending = false;  // a SendComplete is owed
    };
    // The host look-up this control waits for, and what its completion does then.
    struct Lookup {
        enum class Action { Connect, SendDatagram };
        int32_t PendingLookup = 0;  // 0: none
        Action PendingAction = Action::Connect;
        // The host's addresses (network order) as the last connect found them, and the next one
        // ConnectNextAddress tries. Kept when the socket goes: a failed attempt destroys it.
        std::vector<uint32_t> Addresses;
        std::size_t NextAddress = 0;
    };

    bool IsUdp() const { return Connection_.Protocol != sckTCPProtocol; }
    bool EnsureSocket();
    void ReadBufferSizes();
    // Starts connecting to the address and RemotePort; 0 or the platform's error number.
    [[nodiscard]] int32_t ConnectTo(uint32_t address);

    // The layer the connection's bytes pass through: the TLS session while one runs.
    StreamLayer& Stream() const;
    // SendPending, then one send attempt.
    void SendBufferedData();
    // One send attempt of what waits: a datagram, or through the stream layer.
    void SendWaiting();
    // Posts the write notification and raises SendProgress for what the send call did.
    void AnnounceSent(const SendOutcome& sent);
    void PostWriteNotification();
    int32_t RecvToBuffer();
    void ReadFromBuffer(TypedValue& varData, bool take, std::optional<int32_t> varType,
                        std::optional<int32_t> maxLen);
    // UDP (winsock_datagram.cpp).
    void SwitchBroadcast(bool on);
    void SendDatagram();
    int32_t RecvDatagram();

    void DestroySocket();
    void RaiseErrorEvent(int32_t number, const std::string& source,
                         std::optional<std::string> description = {});
    // State 9, the socket destroyed, then the Error event with the number and the description
    // (empty when none is given).
    void EndWithError(int32_t error, std::optional<std::string> description = {});

    // TLS over the connection (winsock_tls.cpp).
    void BeginTls();
    // Sends what the layer has to answer to the bytes received, then raises SecureConnect or,
    // for a failed session, destroys the socket and raises Error; false when the socket is gone.
    bool AnnounceLayerProgress();

    // Called by the socket service through the sink.
    void PostSocketEvent(int32_t lngEvent, int32_t lngError);
    void PostGetHostEvent(int32_t lngRequest, uint32_t lngAddress, std::string& strHostName,
                          int32_t& lngError);
    void PostHostAddresses(int32_t lngRequest, const std::vector<uint32_t>& lngAddresses);
    void OnReadNotification();
    void OnWriteNotification();
    void OnAcceptNotification();
    void OnConnectNotification();
    void OnCloseNotification();

    Endpoints Endpoints_;
    Connection Connection_;
    Receiving Receiving_;
    Sending Sending_;
    Lookup Lookup_;
    std::unique_ptr<TlsLayer> Tls_;
    std::shared_ptr<WinsockEventSink> Sink_;
};

}  // namespace quillpost

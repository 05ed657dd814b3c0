#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "socket_service/loop/message_loop.h"
#include "socket_service/winsock/winsock_errors.h"

// The Windows Sockets 1.1 operations the socket control and the socket service rely on: on
// Windows the platform's own, on Linux an emulation over BSD sockets. Names follow the platform's,
// in CamelCase (constants with a "k" in front) so that they never meet the C library's or the
// platform's macros. A failing call returns kSocketError (or kInvalidSocket, 0, nullopt where
// noted) and leaves its Windows Sockets error number for WSAGetLastError. Every socket is
// non-blocking once WSAAsyncSelect has been called on it, and sends never raise SIGPIPE.
namespace quillpost::winsock {

using SOCKET = int32_t;
inline constexpr SOCKET kInvalidSocket = -1;
inline constexpr int kSocketError = -1;
inline constexpr uint32_t kInaddrNone = 0xFFFFFFFF;  // inet_addr's "not a dotted address"

enum class SocketKind { Stream, Datagram };  // TCP or UDP over IPv4

// Socket options (level SOL_SOCKET, 4-byte values).
enum class SocketOption { ReceiveBuffer, SendBuffer, Broadcast, Type };
inline constexpr int32_t kSockStream = 1;  // what SocketOption::Type reads for TCP
inline constexpr int32_t kSockDgram = 2;

inline constexpr int kSdSend = 1;

// The events of WSAAsyncSelect; a notification's lParam has one of them in its low word and the
// error number in its high word.
inline constexpr int32_t kFdRead = 0x01;
inline constexpr int32_t kFdWrite = 0x02;
inline constexpr int32_t kFdOob = 0x04;
inline constexpr int32_t kFdAccept = 0x08;
inline constexpr int32_t kFdConnect = 0x10;
inline constexpr int32_t kFdClose = 0x20;

// An IPv4 socket address; port and address in network byte order.
struct SockAddrIn {
    uint16_t Port = 0;
    uint32_t Address = 0;
};

struct WSAData {
    uint16_t Version = 0;
    uint16_t MaxSockets = 0;
    uint16_t MaxUdpDg = 0;  // the largest datagram, read as unsigned by the caller
};

// 0 when started; otherwise the error number (also left for WSAGetLastError).
int WSAStartup(uint16_t version, WSAData& data);
int WSACleanup();
int32_t WSAGetLastError();
void WSASetLastError(int32_t error);

SOCKET Socket(SocketKind kind);
int Connect(SOCKET s, const SockAddrIn& address);
int Bind(SOCKET s, const SockAddrIn& address);
int Listen(SOCKET s, int backlog);
SOCKET Accept(SOCKET s, SockAddrIn* peer);
int Send(SOCKET s, const char* data, int length);
int Recv(SOCKET s, char* buffer, int length);
int SendTo(SOCKET s, const char* data, int length, const SockAddrIn& to);
int RecvFrom(SOCKET s, char* buffer, int length, SockAddrIn* from);
int Shutdown(SOCKET s, int how);
int CloseSocket(SOCKET s);
int GetSockName(SOCKET s, SockAddrIn& address);
int GetPeerName(SOCKET s, SockAddrIn& address);
int GetSockOpt(SOCKET s, SocketOption option, int32_t& value);
int SetSockOpt(SOCKET s, SocketOption option, int32_t value);

// The address of a dotted-decimal text in network order, kInaddrNone when the text is not one.
uint32_t InetAddr(std::string_view dotted);
std::string InetNtoa(uint32_t address);
uint16_t Htons(uint16_t value);
uint16_t Ntohs(uint16_t value);

// The official name of the host with that address (network order) as the hosts file gives it,
// at once; nullopt when it has none. No DNS server is asked: the loop's thread never waits for
// the network.
std::optional<std::string> GetHostByAddr(uint32_t address);

// This machine's name.
std::optional<std::string> GetHostName();

// Asks for the socket's events of the mask as `message` posted to `window`, with wParam the socket
// and lParam the event and error; a mask of 0 cancels. Follows the platform's rules exactly: one
// message per event, each event posted once until its re-enabling call. A reset that the owner's
// own Recv or Send meets first is still told: the close carries 10054, and later receives fail
// with it. A socket shut down both ways tells nothing more.
int WSAAsyncSelect(SOCKET s, platform::WindowHandle window, platform::MessageId message,
                   int32_t events);

// What an asynchronous host look-up leaves in its buffer.
struct HostEntry {
    std::string Name;                 // the official name
    std::vector<uint32_t> Addresses;  // IPv4 addresses in network order
};

// Starts looking the name up without blocking; the completion is posted to `window` as `message`
// with wParam the request handle and lParam's high word the error (0, or 11001 to 11004). The
// buffer is filled before the completion is posted; the look-up keeps it alive until then. Returns
// the request handle, never 0, or 0 when the look-up cannot start.
int32_t WSAAsyncGetHostByName(platform::WindowHandle window, platform::MessageId message,
                              std::string_view name, std::shared_ptr<HostEntry> buffer);

// One DNS SRV record (RFC 2782).
struct ServiceRecord {
    uint16_t Priority = 0;
    uint16_t Weight = 0;
    uint16_t Port = 0;
    std::string Target;  // without the final dot; empty when the service is not offered (".")

    bool operator==(const ServiceRecord&) const = default;
};

// Starts asking the DNS servers (the hosts file holds no SRV records) for the SRV records of one
// name ("_submission._tcp.example.org") without blocking. The completion comes as for
// WSAAsyncGetHostByName: error 0 with the records as the server gave them, or 11001 the name does
// not exist, 11004 it has no such records, 11002 no server answered in time. `records` is filled
// before the completion is posted. Returns the request handle, never 0, or 0 when the query cannot
// start. Unlike the calls above it needs no WSAStartup.
int32_t AsyncGetServiceRecords(platform::WindowHandle window, platform::MessageId message,
                               std::string_view name,
                               std::shared_ptr<std::vector<ServiceRecord>> records);

}  // namespace quillpost::winsock

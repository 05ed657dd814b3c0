// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <string>

#include "socket_service/loop/event_loop_win_p.h"
#include "socket_service/winsock/native_conversions_p.h"
#include "socket_service/winsock/winsock.h"
#include "socket_service/winsock/winsock_p.h"

// The platform's own Windows Sockets, called as they are: the numbers they leave in
// ::WSAGetLastError are the ones our interfaces speak. Socket handles fit in 32 bits.
namespace quillpost::winsock {
namespace {

using detail::FromSockAddr;
using detail::NativeOption;
using detail::ToSockAddr;

// The platform's INVALID_SOCKET, spelt so that it cannot read our SOCKET inside this namespace.
constexpr ::SOCKET kNativeInvalid = ~::SOCKET{0};

::SOCKET Native(SOCKET s) {
    return static_cast<::SOCKET>(static_cast<uint32_t>(s));
}

SOCKET FromNative(::SOCKET s) {
    return s == kNativeInvalid ? kInvalidSocket : static_cast<SOCKET>(s);
}

int Result(int result) {
    return result == SOCKET_ERROR ? kSocketError : result;
}

int Fail(int32_t error) {
    ::WSASetLastError(error);
    return kSocketError;
}

// Returns the named address, or fails like getsockname and getpeername.
template <typename Call>
int ReadAddress(SOCKET s, SockAddrIn& address, Call call) {
    sockaddr_in native{};
    int length = sizeof native;
    if (call(Native(s), reinterpret_cast<sockaddr*>(&native), &length) == SOCKET_ERROR) {
        return kSocketError;
    }
    address = FromSockAddr(native);
    return 0;
}

}  // namespace

int WSAStartup(uint16_t version, WSAData& data) {
    WSADATA native{};
    const int result = ::WSAStartup(version, &native);
    if (result != 0) {
        ::SetLastError(static_cast<DWORD>(result));  // what WSAGetLastError reads
        return result;
    }
    data.Version = native.wVersion;
    data.MaxSockets = native.iMaxSockets;
    data.MaxUdpDg = native.iMaxUdpDg;
    return 0;
}

int WSACleanup() {
    return Result(::WSACleanup());
}

int32_t WSAGetLastError() {
    return ::WSAGetLastError();
}

void WSASetLastError(int32_t error) {
    ::WSASetLastError(error);
}

SOCKET Socket(SocketKind kind) {
    const bool stream = kind == SocketKind::Stream;
    const ::SOCKET s =
        ::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, stream ? IPPROTO_TCP : IPPROTO_UDP);
    if (s != kNativeInvalid && stream) {
        // The dialogue writes a command and waits for its reply; a small last write must not wait
        // for the peer's delayed acknowledgement.
        const BOOL on = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    return FromNative(s);
}

int Connect(SOCKET s, const SockAddrIn& address) {
    const sockaddr_in native = ToSockAddr(address);
    return Result(::connect(Native(s), reinterpret_cast<const sockaddr*>(&native), sizeof native));
}

int Bind(SOCKET s, const SockAddrIn& address) {
    const sockaddr_in native = ToSockAddr(address);
    return Result(::bind(Native(s), reinterpret_cast<const sockaddr*>(&native), sizeof native));
}

int Listen(SOCKET s, int backlog) {
    return Result(::listen(Native(s), backlog));
}

SOCKET Accept(SOCKET s, SockAddrIn* peer) {
    sockaddr_in native{};
    int length = sizeof native;
    const ::SOCKET accepted = ::accept(Native(s), reinterpret_cast<sockaddr*>(&native), &length);
    if (accepted != kNativeInvalid && peer != nullptr) {
        *peer = FromSockAddr(native);
    }
    return FromNative(accepted);
}

int Send(SOCKET s, const char* data, int length) {
    return Result(::send(Native(s), data, length, 0));
}

int Recv(SOCKET s, char* buffer, int length) {
    return Result(::recv(Native(s), buffer, length, 0));
}

int SendTo(SOCKET s, const char* data, int length, const SockAddrIn& to) {
    const sockaddr_in native = ToSockAddr(to);
    return Result(::sendto(Native(s), data, length, 0, reinterpret_cast<const sockaddr*>(&native),
                           sizeof native));
}

int RecvFrom(SOCKET s, char* buffer, int length, SockAddrIn* from) {
    sockaddr_in native{};
    int size = sizeof native;
    const int n =
        ::recvfrom(Native(s), buffer, length, 0, reinterpret_cast<sockaddr*>(&native), &size);
    // A truncated datagram fails with WSAEMSGSIZE and still names its sender.
    if (from != nullptr && (n != SOCKET_ERROR || ::WSAGetLastError() == WSAEMSGSIZE)) {
        *from = FromSockAddr(native);
    }
    return Result(n);
}

int Shutdown(SOCKET s, int how) {
    return Result(::shutdown(Native(s), how));
}

// Notifications the platform queued before the close would reach whoever owns the next socket
// with the same handle.
int CloseSocket(SOCKET s) {
    if (::closesocket(Native(s)) == SOCKET_ERROR) {
        return kSocketError;
    }
    platform::DropSocketMessages(static_cast<platform::WParam>(static_cast<uint32_t>(s)));
    return 0;
}

int GetSockName(SOCKET s, SockAddrIn& address) {
    return ReadAddress(s, address, ::getsockname);
}

int GetPeerName(SOCKET s, SockAddrIn& address) {
    return ReadAddress(s, address, ::getpeername);
}

int GetSockOpt(SOCKET s, SocketOption option, int32_t& value) {
    int native = 0;
    int length = sizeof native;
    if (::getsockopt(Native(s), SOL_SOCKET, NativeOption(option), reinterpret_cast<char*>(&native),
                     &length) == SOCKET_ERROR) {
        return kSocketError;
    }
    value = native;
    return 0;
}

int SetSockOpt(SOCKET s, SocketOption option, int32_t value) {
    if (option == SocketOption::Type) {
        return Fail(kWSAENOPROTOOPT);  // read-only
    }
    const int native = value;
    return Result(::setsockopt(Native(s), SOL_SOCKET, NativeOption(option),
                               reinterpret_cast<const char*>(&native), sizeof native));
}

uint32_t InetAddr(std::string_view dotted) {
    const std::string text(dotted);
    return ::inet_addr(text.c_str());
}

std::string InetNtoa(uint32_t address) {
    in_addr native{};
    native.s_addr = address;
    const char* text = ::inet_ntoa(native);
    return text != nullptr ? text : "";
}

std::optional<std::string> GetHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == SOCKET_ERROR) {
        return std::nullopt;
    }
    return std::string(name);
}

int WSAAsyncSelect(SOCKET s, platform::WindowHandle window, platform::MessageId message,
                   int32_t events) {
    if (events != 0) {
        platform::detail::EventLoop::Current().Platform().NoteSocketMessage(window, message);
    }
    return Result(::WSAAsyncSelect(Native(s), platform::detail::ToHwnd(window), message, events));
}

// c-ares, as on Linux, with its sockets under WSAAsyncSelect: the platform's own look-up would ask
// the machine's DNS server, which no test may, and could not be pointed at another.
int32_t WSAAsyncGetHostByName(platform::WindowHandle window, platform::MessageId message,
                              std::string_view name, std::shared_ptr<HostEntry> buffer) {
    return detail::StartHostLookup(window, message, name, std::move(buffer));
}

}  // namespace quillpost::winsock

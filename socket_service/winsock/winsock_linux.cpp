#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "socket_service/winsock/async_select_p.h"
#include "socket_service/winsock/errno_table_p.h"
#include "socket_service/winsock/native_conversions_p.h"
#include "socket_service/winsock/winsock.h"
#include "socket_service/winsock/winsock_p.h"

namespace quillpost::winsock {
namespace {

using detail::AsyncSelect;
using detail::FromSockAddr;
using detail::NativeOption;
using detail::SocketPhase;
using detail::ToSockAddr;

// The largest IPv4 UDP payload Linux sends: 65535 less the IP and UDP headers.
constexpr uint16_t kMaxUdpDatagram = 65507;
constexpr uint16_t kMaxSockets = 32767;

thread_local int32_t lastError = 0;
std::atomic<int> startCount{0};

int Fail(int32_t error) {
    lastError = error;
    return kSocketError;
}

int FailWithErrno() {
    return Fail(detail::WsaErrorFromErrno(errno));
}

bool IsSocket(SOCKET s) {
    int type = 0;
    socklen_t length = sizeof type;
    return getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &length) == 0;
}

// Linux says EPIPE where the platform tells three cases apart.
int32_t BrokenPipeError(SOCKET s) {
    AsyncSelect& sockets = AsyncSelect::Current();
    if (sockets.SendShutDown(s)) {
        return kWSAESHUTDOWN;
    }
    const auto phase = sockets.Phase(s);
    if (phase == SocketPhase::Unconnected || phase == SocketPhase::Connecting) {
        return kWSAENOTCONN;
    }
    return kWSAECONNRESET;
}

int SendFailed(SOCKET s, int error) {
    AsyncSelect& sockets = AsyncSelect::Current();
    if (error == EAGAIN) {
        sockets.WriteWouldBlock(s);
    }
    const int32_t wsaError = error == EPIPE ? BrokenPipeError(s) : detail::WsaErrorFromErrno(error);
    if (wsaError == kWSAECONNRESET && sockets.IsStream(s)) {
        sockets.ResetMet(s);
    }
    return Fail(wsaError);
}

// recv and recvfrom: a datagram longer than the buffer fills it and fails with kWSAEMSGSIZE, a
// refused datagram reads as a reset, and a stream that was reset fails instead of reading 0.
int Receive(SOCKET s, char* buffer, int length, SockAddrIn* from) {
    AsyncSelect& sockets = AsyncSelect::Current();
    if (sockets.ReceiveShutDown(s)) {
        sockets.ReadReenabled(s);
        return Fail(kWSAESHUTDOWN);
    }
    sockaddr_in peer{};
    iovec part{buffer, static_cast<size_t>(length > 0 ? length : 0)};
    msghdr header{};
    header.msg_name = &peer;
    header.msg_namelen = sizeof peer;
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    const ssize_t n = recvmsg(s, &header, 0);
    const int error = errno;
    const bool stream = sockets.IsStream(s);
    if (n < 0 && stream && error == ECONNRESET) {
        sockets.ResetMet(s);
    }
    sockets.ReadReenabled(s);
    if (n < 0) {
        return Fail(!stream && error == ECONNREFUSED ? kWSAECONNRESET
                                                     : detail::WsaErrorFromErrno(error));
    }
    if (from != nullptr) {
        *from = FromSockAddr(peer);
    }
    if (!stream && (header.msg_flags & MSG_TRUNC) != 0) {
        return Fail(kWSAEMSGSIZE);
    }
    if (stream && n == 0 && sockets.ResetSeen(s)) {
        return Fail(kWSAECONNRESET);
    }
    return static_cast<int>(n);
}

void DisableNagle(SOCKET s) {
    // The dialogue writes a command and waits for its reply; a small last write must not wait
    // for the peer's delayed acknowledgement.
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

int WSAStartup(uint16_t version, WSAData& data) {
    if ((version & 0xFF) < 1) {
        lastError = kWSAVERNOTSUPPORTED;
        return kWSAVERNOTSUPPORTED;
    }
    data.Version = 0x0101;
    data.MaxSockets = kMaxSockets;
    data.MaxUdpDg = kMaxUdpDatagram;
    ++startCount;
    return 0;
}

int WSACleanup() {
    int count = startCount.load();
    while (count > 0 && !startCount.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0 ? 0 : Fail(kWSANOTINITIALISED);
}

int32_t WSAGetLastError() {
    return lastError;
}

void WSASetLastError(int32_t error) {
    lastError = error;
}

SOCKET Socket(SocketKind kind) {
    if (startCount.load() == 0) {
        return Fail(kWSANOTINITIALISED);
    }
    const bool stream = kind == SocketKind::Stream;
    const SOCKET s = socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC,
                            stream ? IPPROTO_TCP : IPPROTO_UDP);
    if (s < 0) {
        return FailWithErrno();
    }
    if (stream) {
        DisableNagle(s);
    }
    AsyncSelect::Current().Track(s, kind,
                                 stream ? SocketPhase::Unconnected : SocketPhase::Connectionless);
    return s;
}

int Connect(SOCKET s, const SockAddrIn& address) {
    AsyncSelect& sockets = AsyncSelect::Current();
    // The platform refuses both as no valid remote address; Linux would take 0.0.0.0 as this
    // host and try port 0.
    if (address.Address == 0 || address.Port == 0) {
        return Fail(kWSAEADDRNOTAVAIL);
    }
    // Linux answers a second connect by its own rules; the platform's come from our state.
    if (sockets.IsStream(s)) {
        const auto phase = sockets.Phase(s);
        if (phase == SocketPhase::Connecting) {
            return Fail(kWSAEALREADY);
        }
        if (phase == SocketPhase::Connected) {
            return Fail(kWSAEISCONN);
        }
    }
    const sockaddr_in native = ToSockAddr(address);
    if (connect(s, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0) {
        sockets.Connected(s);
        return 0;
    }
    if (errno == EINPROGRESS) {
        sockets.ConnectStarted(s);
    }
    return FailWithErrno();
}

int Bind(SOCKET s, const SockAddrIn& address) {
    const sockaddr_in native = ToSockAddr(address);
    return bind(s, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0
               ? 0
               : FailWithErrno();
}

int Listen(SOCKET s, int backlog) {
    if (listen(s, backlog) != 0) {
        return FailWithErrno();
    }
    AsyncSelect::Current().Listening(s);
    return 0;
}

// The accepted socket blocks or not as the listening one does, and has its selection.
SOCKET Accept(SOCKET s, SockAddrIn* peer) {
    AsyncSelect& sockets = AsyncSelect::Current();
    const int flags = fcntl(s, F_GETFL);
    sockaddr_in native{};
    socklen_t length = sizeof native;
    const SOCKET accepted =
        accept4(s, reinterpret_cast<sockaddr*>(&native), &length,
                SOCK_CLOEXEC | (flags >= 0 && (flags & O_NONBLOCK) != 0 ? SOCK_NONBLOCK : 0));
    const int error = errno;
    sockets.AcceptReenabled(s);
    if (accepted < 0) {
        return Fail(detail::WsaErrorFromErrno(error));
    }
    DisableNagle(accepted);
    sockets.Accepted(s, accepted);
    if (peer != nullptr) {
        *peer = FromSockAddr(native);
    }
    return accepted;
}

int Send(SOCKET s, const char* data, int length) {
    const ssize_t n = send(s, data, static_cast<size_t>(length > 0 ? length : 0), MSG_NOSIGNAL);
    return n >= 0 ? static_cast<int>(n) : SendFailed(s, errno);
}

int Recv(SOCKET s, char* buffer, int length) {
    return Receive(s, buffer, length, nullptr);
}

int SendTo(SOCKET s, const char* data, int length, const SockAddrIn& to) {
    const sockaddr_in native = ToSockAddr(to);
    const ssize_t n = sendto(s, data, static_cast<size_t>(length > 0 ? length : 0), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&native), sizeof native);
    return n >= 0 ? static_cast<int>(n) : SendFailed(s, errno);
}

int RecvFrom(SOCKET s, char* buffer, int length, SockAddrIn* from) {
    return Receive(s, buffer, length, from);
}

int Shutdown(SOCKET s, int how) {
    static constexpr int kNative[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
    if (how < 0 || how > 2) {
        return Fail(kWSAEINVAL);
    }
    // A listener has no connection to shut (Linux would end its listening instead).
    if (AsyncSelect::Current().Phase(s) == SocketPhase::Listening) {
        return Fail(kWSAENOTCONN);
    }
    if (shutdown(s, kNative[how]) != 0) {
        return FailWithErrno();
    }
    AsyncSelect::Current().ShutDown(s, how != 0, how != kSdSend);
    return 0;
}

int CloseSocket(SOCKET s) {
    if (!IsSocket(s)) {
        return Fail(kWSAENOTSOCK);
    }
    AsyncSelect::Current().Forget(s);
    return close(s) == 0 ? 0 : FailWithErrno();
}

int GetSockName(SOCKET s, SockAddrIn& address) {
    sockaddr_in native{};
    socklen_t length = sizeof native;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&native), &length) != 0) {
        return FailWithErrno();
    }
    address = FromSockAddr(native);
    return 0;
}

int GetPeerName(SOCKET s, SockAddrIn& address) {
    sockaddr_in native{};
    socklen_t length = sizeof native;
    if (getpeername(s, reinterpret_cast<sockaddr*>(&native), &length) != 0) {
        return FailWithErrno();
    }
    address = FromSockAddr(native);
    return 0;
}

int GetSockOpt(SOCKET s, SocketOption option, int32_t& value) {
    int native = 0;
    socklen_t length = sizeof native;
    if (getsockopt(s, SOL_SOCKET, NativeOption(option), &native, &length) != 0) {
        return FailWithErrno();
    }
    value = native;
    return 0;
}

int SetSockOpt(SOCKET s, SocketOption option, int32_t value) {
    if (option == SocketOption::Type) {
        return Fail(kWSAENOPROTOOPT);  // read-only
    }
    const int native = value;
    return setsockopt(s, SOL_SOCKET, NativeOption(option), &native, sizeof native) == 0
               ? 0
               : FailWithErrno();
}

uint32_t InetAddr(std::string_view dotted) {
    const std::string text(dotted);
    return inet_addr(text.c_str());
}

std::string InetNtoa(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr native{address};
    inet_ntop(AF_INET, &native, text, sizeof text);
    return text;
}

std::optional<std::string> GetHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        FailWithErrno();
        return std::nullopt;
    }
    return std::string(name);
}

int WSAAsyncSelect(SOCKET s, platform::WindowHandle window, platform::MessageId message,
                   int32_t events) {
    const int32_t error = AsyncSelect::Current().Select(s, window, message, events);
    return error == 0 ? 0 : Fail(error);
}

int32_t WSAAsyncGetHostByName(platform::WindowHandle window, platform::MessageId message,
                              std::string_view name, std::shared_ptr<HostEntry> buffer) {
    if (startCount.load() == 0) {
        lastError = kWSANOTINITIALISED;
        return 0;
    }
    return detail::StartHostLookup(window, message, name, std::move(buffer));
}

}  // namespace quillpost::winsock

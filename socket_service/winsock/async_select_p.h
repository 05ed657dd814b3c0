#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "socket_service/loop/descriptor_watcher.h"
#include "socket_service/winsock/winsock.h"

namespace quillpost::winsock::detail {

// Where a socket stands, as far as its notifications care.
enum class SocketPhase { Unconnected, Connecting, Connected, Listening, Connectionless };

// The calling thread's table of sockets and their asynchronous selection. Each socket keeps the
// events asked for, the events posted and not yet re-enabled, and what the connection has told so
// far; the epoll interest is recomputed after every post and every re-enabling call, so that each
// event is posted once until its re-enabling call and a socket that has nothing to tell is not in
// the epoll set at all.
class AsyncSelect final : public platform::DescriptorWatcher {
  public:
    static AsyncSelect& Current();

    void Track(SOCKET s, SocketKind kind, SocketPhase phase);
    // Tracks a connection the listener accepted; it has the listener's selection, as on the
    // platform, until WSAAsyncSelect is called on it.
    void Accepted(SOCKET listener, SOCKET accepted);
    // Forgets the socket and drops its notifications still queued.
    void Forget(SOCKET s);

    // 0, or a Windows Sockets error number.
    int32_t Select(SOCKET s, platform::WindowHandle window, platform::MessageId message,
                   int32_t events);

    bool IsStream(SOCKET s) const;
    std::optional<SocketPhase> Phase(SOCKET s) const;  // nullopt for a socket not in the table

    // What the socket calls tell the notifications.
    void ConnectStarted(SOCKET s);
    void Connected(SOCKET s);  // a connect that succeeded at once
    void Listening(SOCKET s);
    void ReadReenabled(SOCKET s);
    void WriteWouldBlock(SOCKET s);
    void AcceptReenabled(SOCKET s);
    void ShutDown(SOCKET s, bool sending, bool receiving);
    // A receive or send of the owner's met the reset, and so consumed it: the close still
    // carries it, and later receives fail with it.
    void ResetMet(SOCKET s);

    bool SendShutDown(SOCKET s) const;
    bool ReceiveShutDown(SOCKET s) const;
    bool ResetSeen(SOCKET s) const;

    void OnReady(int descriptor, uint32_t epollEvents) override;

  private:
    struct SocketState {
        SocketKind Kind = SocketKind::Stream;
        SocketPhase Phase = SocketPhase::Unconnected;
        platform::WindowHandle Window = 0;
        platform::MessageId Message = 0;
        int32_t Mask = 0;
        int32_t Reported = 0;  // posted (or withheld) and not re-enabled since
        bool WriteDue = false;
        bool ClosePosted = false;
        bool ResetSeen = false;
        bool SendShutDown = false;
        bool ReceiveShutDown = false;
        uint32_t Interest = 0;  // what the epoll set holds for it; 0 = not in the set
    };

    SocketState* Find(SOCKET s);
    const SocketState* Find(SOCKET s) const;
    void Post(SOCKET s, const SocketState& state, int32_t event, int32_t error);
    void ConnectFinished(SOCKET s, SocketState& state, int32_t error);
    void ProbeStream(SOCKET s, SocketState& state);
    void UpdateInterest(SOCKET s, SocketState& state);
    static uint32_t InterestOf(const SocketState& state);

    std::unordered_map<SOCKET, SocketState> sockets_;
};

}  // namespace quillpost::winsock::detail

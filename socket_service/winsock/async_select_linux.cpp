#include "socket_service/winsock/async_select_p.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>

#include "socket_service/winsock/errno_table_p.h"

namespace quillpost::winsock::detail {
namespace {

platform::LParam SelectReply(int32_t event, int32_t error) {
    return static_cast<platform::LParam>(static_cast<uint32_t>(error) << 16 |
                                         static_cast<uint32_t>(event));
}

int32_t ConsumeSocketError(SOCKET s) {
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0 ? 0 : WsaErrorFromErrno(error);
}

// What a socket we did not create reads as: its type, and whether it listens or has a peer.
bool DescribeSocket(SOCKET s, SocketKind& kind, SocketPhase& phase) {
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &length) != 0) {
        return false;
    }
    kind = type == SOCK_STREAM ? SocketKind::Stream : SocketKind::Datagram;
    int listening = 0;
    length = sizeof listening;
    getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length);
    sockaddr_storage peer{};
    length = sizeof peer;
    const bool hasPeer = getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
    if (kind == SocketKind::Datagram) {
        phase = SocketPhase::Connectionless;
    } else if (listening != 0) {
        phase = SocketPhase::Listening;
    } else {
        phase = hasPeer ? SocketPhase::Connected : SocketPhase::Unconnected;
    }
    return true;
}

}  // namespace

AsyncSelect& AsyncSelect::Current() {
    thread_local AsyncSelect sockets;
    return sockets;
}

void AsyncSelect::Track(SOCKET s, SocketKind kind, SocketPhase phase) {
    sockets_.insert_or_assign(s, SocketState{.Kind = kind, .Phase = phase});
}

void AsyncSelect::Accepted(SOCKET listener, SOCKET accepted) {
    Track(accepted, SocketKind::Stream, SocketPhase::Connected);
    if (const SocketState* selection = Find(listener);
        selection != nullptr && selection->Window != 0) {
        Select(accepted, selection->Window, selection->Message, selection->Mask);
    }
}

void AsyncSelect::Forget(SOCKET s) {
    auto it = sockets_.find(s);
    if (it == sockets_.end()) {
        return;
    }
    if (it->second.Interest != 0) {
        platform::UnwatchDescriptor(s);
    }
    sockets_.erase(it);
    // The descriptor number comes back with the next socket: nothing queued for this one may
    // reach whoever owns the next.
    platform::DropSocketMessages(static_cast<platform::WParam>(s));
}

int32_t AsyncSelect::Select(SOCKET s, platform::WindowHandle window, platform::MessageId message,
                            int32_t events) {
    SocketState* state = Find(s);
    if (state == nullptr) {
        SocketKind kind;
        SocketPhase phase;
        if (!DescribeSocket(s, kind, phase)) {
            return kWSAENOTSOCK;
        }
        Track(s, kind, phase);
        state = Find(s);
    }
    if (events != 0 && !platform::IsWindow(window)) {
        return kWSAEINVAL;
    }
    const int flags = fcntl(s, F_GETFL);
    fcntl(s, F_SETFL, flags | O_NONBLOCK);
    state->Window = events != 0 ? window : 0;
    state->Message = events != 0 ? message : 0;
    state->Mask = events;
    // A new selection tells again what already holds: data waiting, a connection waiting, room
    // to send on a connected socket, a connection already closed.
    state->Reported = 0;
    state->ClosePosted = false;
    state->WriteDue =
        state->Phase == SocketPhase::Connected || state->Phase == SocketPhase::Connectionless;
    UpdateInterest(s, *state);
    return 0;
}

bool AsyncSelect::IsStream(SOCKET s) const {
    const SocketState* state = Find(s);
    return state == nullptr || state->Kind == SocketKind::Stream;
}

std::optional<SocketPhase> AsyncSelect::Phase(SOCKET s) const {
    const SocketState* state = Find(s);
    return state != nullptr ? std::optional(state->Phase) : std::nullopt;
}

void AsyncSelect::ConnectStarted(SOCKET s) {
    if (SocketState* state = Find(s); state != nullptr && state->Kind == SocketKind::Stream) {
        state->Phase = SocketPhase::Connecting;
        UpdateInterest(s, *state);
    }
}

// The connect event comes even when connect succeeded at once.
void AsyncSelect::Connected(SOCKET s) {
    SocketState* state = Find(s);
    if (state == nullptr) {
        return;
    }
    if (state->Kind == SocketKind::Stream) {
        ConnectFinished(s, *state, 0);
    } else {
        Post(s, *state, kFdConnect, 0);
    }
    UpdateInterest(s, *state);
}

void AsyncSelect::Listening(SOCKET s) {
    if (SocketState* state = Find(s); state != nullptr) {
        state->Phase = SocketPhase::Listening;
        UpdateInterest(s, *state);
    }
}

void AsyncSelect::ReadReenabled(SOCKET s) {
    if (SocketState* state = Find(s); state != nullptr) {
        state->Reported &= ~kFdRead;
        UpdateInterest(s, *state);
    }
}

void AsyncSelect::WriteWouldBlock(SOCKET s) {
    if (SocketState* state = Find(s); state != nullptr) {
        state->WriteDue = true;
        UpdateInterest(s, *state);
    }
}

void AsyncSelect::AcceptReenabled(SOCKET s) {
    if (SocketState* state = Find(s); state != nullptr) {
        state->Reported &= ~kFdAccept;
        UpdateInterest(s, *state);
    }
}

void AsyncSelect::ShutDown(SOCKET s, bool sending, bool receiving) {
    if (SocketState* state = Find(s); state != nullptr) {
        state->SendShutDown |= sending;
        state->ReceiveShutDown |= receiving;
        UpdateInterest(s, *state);
    }
}

void AsyncSelect::ResetMet(SOCKET s) {
    if (SocketState* state = Find(s); state != nullptr) {
        state->ResetSeen = true;
    }
}

bool AsyncSelect::SendShutDown(SOCKET s) const {
    const SocketState* state = Find(s);
    return state != nullptr && state->SendShutDown;
}

bool AsyncSelect::ReceiveShutDown(SOCKET s) const {
    const SocketState* state = Find(s);
    return state != nullptr && state->ReceiveShutDown;
}

bool AsyncSelect::ResetSeen(SOCKET s) const {
    const SocketState* state = Find(s);
    return state != nullptr && state->ResetSeen;
}

void AsyncSelect::OnReady(int descriptor, uint32_t epollEvents) {
    const SOCKET s = descriptor;
    SocketState* state = Find(s);
    if (state == nullptr) {
        platform::UnwatchDescriptor(descriptor);
        return;
    }
    switch (state->Phase) {
        case SocketPhase::Connecting:
            // SO_ERROR is read once: reading it clears it.
            ConnectFinished(s, *state, ConsumeSocketError(s));
            break;
        case SocketPhase::Listening:
            if ((epollEvents & EPOLLIN) != 0) {
                state->Reported |= kFdAccept;
                Post(s, *state, kFdAccept, 0);
            }
            break;
        case SocketPhase::Connected:
            ProbeStream(s, *state);
            if ((epollEvents & EPOLLOUT) != 0 && (state->Interest & EPOLLOUT) != 0) {
                state->WriteDue = false;
                Post(s, *state, kFdWrite, 0);
            }
            break;
        case SocketPhase::Connectionless:
            if ((epollEvents & (EPOLLIN | EPOLLERR)) != 0 && (state->Interest & EPOLLIN) != 0) {
                state->Reported |= kFdRead;
                Post(s, *state, kFdRead, 0);
            }
            if ((epollEvents & EPOLLOUT) != 0 && (state->Interest & EPOLLOUT) != 0) {
                state->WriteDue = false;
                Post(s, *state, kFdWrite, 0);
            }
            break;
        case SocketPhase::Unconnected:
            break;
    }
    UpdateInterest(s, *state);
}

AsyncSelect::SocketState* AsyncSelect::Find(SOCKET s) {
    auto it = sockets_.find(s);
    return it != sockets_.end() ? &it->second : nullptr;
}

const AsyncSelect::SocketState* AsyncSelect::Find(SOCKET s) const {
    auto it = sockets_.find(s);
    return it != sockets_.end() ? &it->second : nullptr;
}

void AsyncSelect::Post(SOCKET s, const SocketState& state, int32_t event, int32_t error) {
    if ((state.Mask & event) != 0) {
        platform::PostSocketMessage(state.Window, state.Message, static_cast<platform::WParam>(s),
                                    SelectReply(event, error));
    }
}

// A refused or failed connect posts only the connect event with its error, and the socket is
// unconnected again; a made connection is followed by one write event.
void AsyncSelect::ConnectFinished(SOCKET s, SocketState& state, int32_t error) {
    if (error != 0) {
        state.Phase = SocketPhase::Unconnected;
        Post(s, state, kFdConnect, error);
        return;
    }
    state.Phase = SocketPhase::Connected;
    Post(s, state, kFdConnect, 0);
    state.WriteDue = true;
    if ((state.Mask & kFdWrite) != 0 && !state.SendShutDown) {
        state.WriteDue = false;
        Post(s, state, kFdWrite, 0);
    }
}

// Peeks one byte to tell data from a graceful close (0) and from a reset. The reset is remembered
// because the failing peek consumes it: the owner's next recv would otherwise read 0.
void AsyncSelect::ProbeStream(SOCKET s, SocketState& state) {
    if ((state.Interest & EPOLLIN) == 0) {
        return;
    }
    char byte;
    const ssize_t n = recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        // Withheld too when read is not asked for, so that waiting data does not spin the loop.
        state.Reported |= kFdRead;
        Post(s, state, kFdRead, 0);
        return;
    }
    int32_t closeError = 0;
    if (n < 0) {
        switch (errno) {
            case EAGAIN:
            case EINTR:
                return;
            case ECONNRESET:
            case EPIPE:
                state.ResetSeen = true;
                closeError = kWSAECONNRESET;
                break;
            case ETIMEDOUT:
                closeError = kWSAECONNABORTED;
                break;
            default:
                closeError = WsaErrorFromErrno(errno);
                break;
        }
    } else if (state.ResetSeen) {
        closeError = kWSAECONNRESET;
    }
    state.ClosePosted = true;
    Post(s, state, kFdClose, closeError);
}

void AsyncSelect::UpdateInterest(SOCKET s, SocketState& state) {
    const uint32_t interest = InterestOf(state);
    if (interest == state.Interest) {
        return;
    }
    if (interest == 0) {
        platform::UnwatchDescriptor(s);
    } else {
        platform::WatchDescriptor(s, interest, *this);
    }
    state.Interest = interest;
}

// Never a socket that is neither connecting nor listening nor connected (Linux reports a fresh TCP
// socket writable and hung up), nor one whose close has been posted (it stays readable at its
// end), nor one shut down for good: epoll reports errors and hang-ups whatever the interest, so
// such a socket would spin.
uint32_t AsyncSelect::InterestOf(const SocketState& state) {
    if (state.Window == 0) {
        return 0;
    }
    // Shut both ways: epoll reports a hang-up for ever, and there is nothing left to tell.
    if (state.ReceiveShutDown && state.SendShutDown) {
        return 0;
    }
    const bool readOpen = (state.Reported & kFdRead) == 0;
    switch (state.Phase) {
        case SocketPhase::Unconnected:
            return 0;
        case SocketPhase::Connecting:
            return EPOLLOUT;
        case SocketPhase::Listening:
            return (state.Mask & ~state.Reported & kFdAccept) != 0 ? uint32_t{EPOLLIN} : 0;
        case SocketPhase::Connected: {
            if (state.ClosePosted) {
                return 0;
            }
            // A hang-up is looked for only while reads are enabled, so that the close comes after
            // the data has been read.
            const bool in = readOpen && (state.Mask & (kFdRead | kFdClose)) != 0;
            const bool out = state.WriteDue && (state.Mask & kFdWrite) != 0 && !state.SendShutDown;
            return (in ? uint32_t{EPOLLIN | EPOLLRDHUP} : 0) | (out ? uint32_t{EPOLLOUT} : 0);
        }
        case SocketPhase::Connectionless: {
            const bool in = readOpen && (state.Mask & kFdRead) != 0;
            const bool out = state.WriteDue && (state.Mask & kFdWrite) != 0;
            return (in ? uint32_t{EPOLLIN} : 0) | (out ? uint32_t{EPOLLOUT} : 0);
        }
    }
    return 0;
}

}  // namespace quillpost::winsock::detail

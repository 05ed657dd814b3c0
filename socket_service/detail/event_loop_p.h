#pragma once

#include <sys/epoll.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

#include "socket_service/message_loop.h"
#include "socket_service/winsock.h"

namespace quillpost::platform::detail {

// Something that watches descriptors through the loop's epoll set. OnReady runs inside the poll
// step, so it must only queue messages or update its own state, never run a window procedure.
class DescriptorWatcher {
  public:
    virtual ~DescriptorWatcher() = default;
    virtual void OnReady(int descriptor, uint32_t epollEvents) = 0;
};

// The calling thread's loop: its message queue, its windows and one level-triggered epoll set
// holding an eventfd that is readable while messages wait, the sockets and the resolver's
// descriptors.
class EventLoop {
  public:
    static EventLoop& Current();

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    int PollDescriptor() const { return epoll_; }

    // Adds the descriptor to the epoll set or changes its interest; Unwatch removes it.
    void Watch(int descriptor, uint32_t epollEvents, DescriptorWatcher& watcher);
    void Unwatch(int descriptor);

    WindowHandle CreateWindow();
    bool DestroyWindow(WindowHandle window);
    bool HasWindow(WindowHandle window) const;
    WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure);

    // `socket` tags a notification so that closing the socket can drop it.
    bool Post(WindowHandle window, MessageId message, WParam wParam, LParam lParam,
              winsock::SOCKET socket = winsock::INVALID_SOCKET);
    void DropSocketMessages(winsock::SOCKET socket);

    void SetHost(HostEvents* host) { host_ = host; }
    void DispatchPending();
    void ProcessPending();
    bool RunUntil(const std::function<bool()>& done,
                  std::optional<std::chrono::milliseconds> timeout);

  private:
    struct Message {
        WindowHandle Window;
        MessageId Id;
        WParam WParamValue;
        LParam LParamValue;
        winsock::SOCKET Socket;
    };

    void CollectReadiness(int timeoutMs);
    void DispatchQueued();
    void UpdateSignal();

    int epoll_ = -1;
    int wakeEvent_ = -1;
    bool signalled_ = false;
    std::deque<Message> queue_;
    std::unordered_map<int, DescriptorWatcher*> watchers_;
    std::unordered_map<WindowHandle, WindowProcedure> windows_;
    HostEvents* host_ = nullptr;
    int runUntilDepth_ = 0;
    bool inHostProcessing_ = false;
};

}  // namespace quillpost::platform::detail

#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "socket_service/loop/descriptor_watcher.h"
#include "socket_service/loop/event_loop_p.h"

namespace quillpost::platform::detail {

// The loop on Linux: an emulated queue and windows, and one level-triggered epoll set holding an
// eventfd that is readable while messages wait, a timerfd that goes off at the nearest deadline,
// the sockets and the resolver's descriptors.
class EventLoop::Backend {
  public:
    explicit Backend(EventLoop& loop);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    int PollDescriptor() const { return epoll_; }

    // Adds the descriptor to the epoll set or changes its interest; Unwatch removes it.
    void Watch(int descriptor, uint32_t epollEvents, DescriptorWatcher& watcher);
    void Unwatch(int descriptor);

  private:
    friend class EventLoop;

    enum class MessageKind {
        Window,
        Socket,  // about the socket in wParam: DropSocketMessages removes it
        Timer,   // the expiry of the timer in wParam
    };

    struct Message {
        WindowHandle Window;
        MessageId Id;
        WParam WParamValue;
        LParam LParamValue;
        MessageKind Kind;
    };

    struct Window {
        WindowProcedure Procedure;
        std::string ClassName;
        std::string Title;
    };

    bool Post(const Message& message);
    void CollectReadiness(std::chrono::milliseconds timeout);
    void PostDueTimers();
    void DispatchQueued();
    void UpdateSignal();

    EventLoop& loop_;
    int epoll_ = -1;
    int wakeEvent_ = -1;
    bool signalled_ = false;
    int alarm_ = -1;
    std::deque<Message> queue_;
    std::unordered_map<int, DescriptorWatcher*> watchers_;
    std::unordered_map<WindowHandle, Window> windows_;
};

}  // namespace quillpost::platform::detail

#pragma once

#include <cstdint>

// On Linux the loop waits on one level-triggered epoll set (PollDescriptor()); the Linux code of
// the layers above puts its own descriptors (sockets, the resolver's) in that set through this.
namespace quillpost::platform {

// Told when a watched descriptor is ready. OnReady runs inside the loop's poll step, so it must
// only queue messages or update its own state, never run a window procedure.
class DescriptorWatcher {
  public:
    virtual ~DescriptorWatcher() = default;
    virtual void OnReady(int descriptor, uint32_t epollEvents) = 0;
};

// Adds the descriptor to the calling thread's epoll set, or changes its epoll events and watcher.
void WatchDescriptor(int descriptor, uint32_t epollEvents, DescriptorWatcher& watcher);

// Takes the descriptor out of the set; nothing when it is not in it.
void UnwatchDescriptor(int descriptor);

}  // namespace quillpost::platform

#include "socket_service/loop/descriptor_watcher.h"

#include "socket_service/loop/event_loop_linux_p.h"
#include "socket_service/loop/message_loop.h"

namespace quillpost::platform {

void WatchDescriptor(int descriptor, uint32_t epollEvents, DescriptorWatcher& watcher) {
    detail::EventLoop::Current().Platform().Watch(descriptor, epollEvents, watcher);
}

void UnwatchDescriptor(int descriptor) {
    detail::EventLoop::Current().Platform().Unwatch(descriptor);
}

int PollDescriptor() {
    return detail::EventLoop::Current().Platform().PollDescriptor();
}

}  // namespace quillpost::platform

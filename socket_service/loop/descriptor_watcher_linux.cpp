#include "socket_service/loop/descriptor_watcher.h"

#include "socket_service/loop/event_loop_p.h"

namespace quillpost::platform {

void WatchDescriptor(int descriptor, uint32_t epollEvents, DescriptorWatcher& watcher) {
    detail::EventLoop::Current().Watch(descriptor, epollEvents, watcher);
}

void UnwatchDescriptor(int descriptor) {
    detail::EventLoop::Current().Unwatch(descriptor);
}

}  // namespace quillpost::platform

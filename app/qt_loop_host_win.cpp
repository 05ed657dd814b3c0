#include "app/qt_loop_host.h"

namespace quillpost {

// Qt's dispatcher pumps the thread's message queue, and with it the socket notifications and the
// loop's own messages: there is no descriptor to watch.
QtLoopHost::QtLoopHost() {
    platform::SetHostEvents(this);
}

}  // namespace quillpost

#include <QSocketNotifier>

#include "app/qt_loop_host.h"

namespace quillpost {

QtLoopHost::QtLoopHost() {
    auto notifier =
        std::make_unique<QSocketNotifier>(platform::PollDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated,
                     [] { platform::DispatchPendingMessages(); });
    notifier_ = std::move(notifier);
    platform::SetHostEvents(this);
}

}  // namespace quillpost

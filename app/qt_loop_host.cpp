#include "app/qt_loop_host.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace quillpost {

QtLoopHost::~QtLoopHost() {
    platform::SetHostEvents(nullptr);
}

void QtLoopHost::ProcessPending() {
    QCoreApplication::processEvents();
}

void QtLoopHost::WaitFor(std::chrono::milliseconds timeout) {
    QEventLoop loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    QEventLoop* outer = waiting_;
    waiting_ = &loop;
    loop.exec();
    waiting_ = outer;
}

void QtLoopHost::Wake() {
    if (waiting_ != nullptr) {
        waiting_->quit();
    }
}

}  // namespace quillpost

#pragma once

#include <QObject>
#include <chrono>
#include <memory>

#include "socket_service/loop/message_loop.h"

class QEventLoop;

namespace quillpost {

// Lets the socket service's loop and Qt's event loop run as one on the user-interface thread:
// socket notifications are dispatched while Qt's loop runs (on Linux whenever the loop's
// descriptor becomes readable; on Windows Qt's dispatcher pumps the thread's one message queue,
// which holds them), and the service's own waits (the greeting wait) run Qt's events meanwhile,
// so the windows stay live. Registers itself on construction and unregisters on destruction;
// create it after the QApplication, one per thread.
class QtLoopHost : public platform::HostEvents {
  public:
    QtLoopHost();
    ~QtLoopHost() override;

    QtLoopHost(const QtLoopHost&) = delete;
    QtLoopHost& operator=(const QtLoopHost&) = delete;

    void ProcessPending() override;
    void WaitFor(std::chrono::milliseconds timeout) override;
    void Wake() override;

  private:
    std::unique_ptr<QObject> notifier_;  // Linux: watches the loop's descriptor
    QEventLoop* waiting_ = nullptr;      // the innermost WaitFor in progress
};

}  // namespace quillpost

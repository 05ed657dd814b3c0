#include "app/tests/message_box_watcher.h"

#include <QApplication>

namespace quillpost {

MessageBoxWatcher::MessageBoxWatcher() {
    connect(&timer_, &QTimer::timeout, this, &MessageBoxWatcher::Look);
    timer_.start(10);
}

void MessageBoxWatcher::Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    seen_.push_back({box->icon(), box->windowTitle(), box->text()});
    if (OnShown) {
        OnShown(seen_.back());
    }
    box->done(QMessageBox::Ok);
}

}  // namespace quillpost

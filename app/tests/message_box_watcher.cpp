#include "app/tests/message_box_watcher.h"

#include <QAbstractButton>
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
    QStringList buttons;
    QAbstractButton* press = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        buttons << button->text();
        if (!Press.isEmpty() && button->text() == Press) {
            press = button;
        }
    }
    seen_.push_back({box->icon(), box->windowTitle(), box->text(), box->textFormat(), buttons});
    if (OnShown) {
        OnShown(seen_.back());
    }
    if (press != nullptr) {
        press->click();
    } else {
        box->done(QMessageBox::Ok);
    }
}

}  // namespace quillpost

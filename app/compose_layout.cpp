#include "app/compose_layout.h"

#include <QEvent>
#include <QWidget>

namespace quillpost {

ComposeLayout::ComposeLayout(QWidget* container)
    : QObject(container), container_(container), start_(container->size()) {
    container_->setMinimumSize(start_);
    container_->installEventFilter(this);
}

void ComposeLayout::Add(QWidget* widget, int follow) {
    placed_.push_back({widget, widget->geometry(), follow});
}

bool ComposeLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && event->type() == QEvent::Resize) {
        Place();
    }
    return QObject::eventFilter(watched, event);
}

void ComposeLayout::Place() {
    const int wider = std::max(0, container_->width() - start_.width());
    const int taller = std::max(0, container_->height() - start_.height());
    for (const Placed& placed : placed_) {
        QRect rect = placed.Start;
        rect.translate(placed.Follow & MoveRight ? wider : 0,
                       placed.Follow & MoveDown ? taller : 0);
        rect.setWidth(rect.width() + (placed.Follow & GrowWidth ? wider : 0));
        rect.setHeight(rect.height() + (placed.Follow & GrowHeight ? taller : 0));
        placed.Widget->setGeometry(rect);
    }
}

}  // namespace quillpost

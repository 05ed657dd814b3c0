#include "app/attachment_list.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

#include "app/file_sizes.h"

namespace quillpost {
namespace {

QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir()) {
            files.append(url.toLocalFile());
        }
    }
    return files;
}

// Draws the path as the list would, with the system's own separators, and the file's size
// right-aligned over its end. The entries keep the paths as they came, for the component.
class SizeBesideDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return QDir::toNativeSeparators(QStyledItemDelegate::displayText(value, locale));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString size = SizeText(FileSize(index.data().toString()));
        QStyleOptionViewItem path = option;
        const int sizeWidth = option.fontMetrics.horizontalAdvance(size) + 12;
        path.rect.setRight(option.rect.right() - sizeWidth);
        path.textElideMode = Qt::ElideMiddle;
        QStyledItemDelegate::paint(painter, path, index);
        painter->save();
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected
                                                 ? QPalette::HighlightedText
                                                 : QPalette::PlaceholderText));
        painter->drawText(option.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                          size);
        painter->restore();
    }
};

}  // namespace

AttachmentList::AttachmentList(QWidget* parent) : QListWidget(parent) {
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setItemDelegate(new SizeBesideDelegate(this));
    connect(model(), &QAbstractItemModel::rowsInserted, this, &AttachmentList::Changed);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &AttachmentList::Changed);
    connect(model(), &QAbstractItemModel::modelReset, this, &AttachmentList::Changed);
}

// The list empties its model while it goes, after this part of it is gone.
AttachmentList::~AttachmentList() {
    model()->disconnect(this);
}

QStringList AttachmentList::Paths() const {
    QStringList paths;
    for (int i = 0; i < count(); ++i) {
        paths << item(i)->text();
    }
    return paths;
}

void AttachmentList::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void AttachmentList::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void AttachmentList::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    addItems(files);
    event->acceptProposedAction();
}

}  // namespace quillpost

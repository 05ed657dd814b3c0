#pragma once

#include <QListWidget>

namespace quillpost {

// The compose window's list of attachment paths. Files dropped on it from a file manager are
// appended in the order they come, as "Добавить" appends a chosen one; folders and anything that
// is not a local file are left out.
class AttachmentList : public QListWidget {
    Q_OBJECT

  public:
    explicit AttachmentList(QWidget* parent);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace quillpost

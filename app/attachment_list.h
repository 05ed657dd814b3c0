#pragma once

#include <QListWidget>

namespace quillpost {

// The compose window's list of attachment paths, each shown with the system's separators and its
// file's size at the right; the entries' texts are the paths as given.
// Files dropped on it from a file manager are appended in the order they come, as "Добавить"
// appends chosen ones; folders and anything that is not a local file are left out.
class AttachmentList : public QListWidget {
    Q_OBJECT

  public:
    explicit AttachmentList(QWidget* parent);
    ~AttachmentList() override;

    // The paths in the list, in order.
    QStringList Paths() const;

  signals:
    // An entry was added or removed.
    void Changed();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace quillpost

#pragma once

#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace quillpost {

// What a message box showed.
struct SeenMessageBox {
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
    Qt::TextFormat Format;  // how the box shows Text
    QStringList Buttons;    // their texts, in the box's order
};

// Watches for modal message boxes while it lives; records each one, runs OnShown while it is
// still open, and then closes it, so code that shows a box and waits for it can go on.
class MessageBoxWatcher : public QObject {
    Q_OBJECT

  public:
    MessageBoxWatcher();

    std::function<void(const SeenMessageBox&)> OnShown;
    // The text of a button to click instead of closing the box with Ok; a box without it is
    // closed with Ok.
    QString Press;
    const std::vector<SeenMessageBox>& Seen() const { return seen_; }

  private:
    void Look();

    QTimer timer_;
    std::vector<SeenMessageBox> seen_;
};

}  // namespace quillpost

#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace quillpost {

// Keeps the compose window's controls where they were placed while the window grows beyond its
// start size: each control follows the grown width or height with its size or its place, as it
// was added. The container never shrinks below the size it had when the layout was made.
class ComposeLayout : public QObject {
    Q_OBJECT

  public:
    enum Follow {
        Stay = 0,
        GrowWidth = 1,
        GrowHeight = 2,
        MoveRight = 4,
        MoveDown = 8,
    };

    explicit ComposeLayout(QWidget* container);

    // Adds a control at its present geometry; follow is an OR of Follow values.
    void Add(QWidget* widget, int follow);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Placed {
        QWidget* Widget;
        QRect Start;
        int Follow;
    };
    void Place();

    QWidget* container_;
    QSize start_;
    std::vector<Placed> placed_;
};

}  // namespace quillpost

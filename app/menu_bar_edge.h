#pragma once

#include <QWidget>

namespace quillpost {

// Two one-pixel lines across its width: the 3-D dark shadow colour over the 3-D highlight
// colour, the sunken edge under a menu bar.
class MenuBarEdge : public QWidget {
    Q_OBJECT

  public:
    explicit MenuBarEdge(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillpost

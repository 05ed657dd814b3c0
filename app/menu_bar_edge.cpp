/*
 * Draws a strip of fixed height whose width the owner sets; the colours are read from the palette
 * at each paint.
 */
#include "app/menu_bar_edge.h"

#include <QPainter>

namespace quillpost {

MenuBarEdge::MenuBarEdge(QWidget* parent) : QWidget(parent) {
    setFixedHeight(2);
}

void MenuBarEdge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
}

}  // namespace quillpost

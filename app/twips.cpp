#include "app/twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillpost {

int TwipsToPixels(int twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dotsPerInch = screen ? screen->logicalDotsPerInch() : 96.0;
    return qRound(twips / 15.0 * dotsPerInch / 96.0);
}

QSize TwipsSize(int width, int height) {
    return {TwipsToPixels(width), TwipsToPixels(height)};
}

QRect TwipsRect(int left, int top, int width, int height) {
    return {QPoint(TwipsToPixels(left), TwipsToPixels(top)), TwipsSize(width, height)};
}

}  // namespace quillpost

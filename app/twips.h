#pragma once

#include <QRect>
#include <QSize>

// Window geometry is given in twips: 15 twips make one pixel at 96 dots per inch; the result is
// scaled by the screen's logical dots per inch over 96.
namespace quillpost {

int TwipsToPixels(int twips);
QSize TwipsSize(int width, int height);
QRect TwipsRect(int left, int top, int width, int height);

}  // namespace quillpost

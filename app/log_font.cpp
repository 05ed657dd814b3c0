/*
 * Looks the family up before using it, because QFont would quietly substitute another font,
 * perhaps not a monospaced one, for a missing name.
 */
#include "app/log_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace quillpost {

QFont LucidaConsole(double pointSize) {
    const QString family = "Lucida Console";
    QFont font = QFontDatabase::families().contains(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

}  // namespace quillpost

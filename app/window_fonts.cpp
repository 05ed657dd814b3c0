#include "app/window_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace quillpost {

QFont ControlFont() {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(8);
    font.setStretch(QFont::Condensed);
    return font;
}

QFont LogFont() {
    const QString family = "Lucida Console";
    QFont font = QFontDatabase::families().contains(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    // Set, not inherited: the windows' condensed controls font would squeeze the log's columns.
    font.setStretch(QFont::Unstretched);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

}  // namespace quillpost

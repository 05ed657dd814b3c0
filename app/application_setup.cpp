/*
 * Sets the application's identity, font and Russian locale, and builds the multi-size icon that
 * both the application and the compose window use.
 */
#include "app/application_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/window_fonts.h"

namespace quillpost {

bool SetUpApplication(QApplication& application) {
    QApplication::setApplicationName("Quillpost");
    QGuiApplication::setDesktopFileName("quillpost");
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setFont(ControlFont());

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto* translator = new QTranslator(&application);
    // Looks in Qt's own translations directory for a name such as qtbase_ru. On failure the unused
    // translator is deleted here, while the names, icon, font and default locale set above stay in
    // force.
    if (!translator->load(russian, "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}
QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 128, 256}) {
        icon.addFile(QString(":/icons/quillpost-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace quillpost

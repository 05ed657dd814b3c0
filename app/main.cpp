#include <QApplication>

#include "app/frm_main.h"
#include "app/qt_loop_host.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillpost");
    const quillpost::QtLoopHost loopHost;
    quillpost::frmMain window;
    window.show();
    return QApplication::exec();
}

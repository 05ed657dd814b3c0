#include <QApplication>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/qt_loop_host.h"
#include "common/secret_memory.h"

int main(int argc, char** argv) {
    // The password lives in memory while the program runs.
    quillpost::DisableCoreDumps();
    QApplication application(argc, argv);
    quillpost::SetUpApplication(application);
    const quillpost::QtLoopHost loopHost;
    quillpost::frmMain window;
    window.show();
    return QApplication::exec();
}

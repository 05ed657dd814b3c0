#include <sys/resource.h>

#include <QApplication>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/qt_loop_host.h"

int main(int argc, char** argv) {
    // The password lives in memory while the program runs; a crash must not write it to a core
    // file.
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    QApplication application(argc, argv);
    quillpost::SetUpApplication(application);
    const quillpost::QtLoopHost loopHost;
    quillpost::frmMain window;
    window.show();
    return QApplication::exec();
}

// Developer tool: renders the three windows to PNG files for review.
// Usage: quillpost_render_windows DIR

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include "app/frm_main.h"
#include "app/frm_server_setup.h"
#include "app/frm_status.h"

namespace {

bool Render(QWidget& window, const QString& path) {
    window.show();
    QApplication::processEvents();
    return window.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: quillpost_render_windows DIR\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    quillpost::frmMain compose;
    quillpost::frmServerSetup setup(&compose);
    quillpost::frmStatus status(&compose);
    for (const char* line :
         {"[1/9] Идентификация", "[2/9] Авторизация", "[3/9] Авторизация логина"}) {
        status.Add(line);
    }
    const bool rendered = Render(compose, folder.filePath("frmMain.png")) &&
                          Render(setup, folder.filePath("frmServerSetup.png")) &&
                          Render(status, folder.filePath("frmStatus.png"));
    if (!rendered) {
        QTextStream(stderr) << "cannot write the images to " << folder.path() << "\n";
        return 1;
    }
    return 0;
}

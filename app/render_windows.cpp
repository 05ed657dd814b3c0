// Developer tool: renders the three windows and the file dialog to PNG files for review.
// Usage: quillpost_render_windows DIR

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTextStream>

#include "app/application_setup.h"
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
    quillpost::SetUpApplication(application);
    if (argc != 2) {
        QTextStream(stderr) << "usage: quillpost_render_windows DIR\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    quillpost::frmMain compose;
    quillpost::frmServerSetup setup(&compose);
    quillpost::frmStatus status(&compose);
    for (const char* line :
         {"[1/9] Идентификация", "[5/9] Установка отправителя", "[6/9] Установка получателя",
          "[7/9] Создание письма", "[8/9] Отправка письма"}) {
        status.Add(line);
    }
    status.SetProgress(42, 100);
    status.SetAbortEnabled(true);
    // The dialog "Добавить" opens, in the folder the renderer runs in.
    QFileDialog files(&compose);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setDirectory(QDir::currentPath());
    const bool rendered = Render(compose, folder.filePath("frmMain.png")) &&
                          Render(setup, folder.filePath("frmServerSetup.png")) &&
                          Render(status, folder.filePath("frmStatus.png")) &&
                          Render(files, folder.filePath("CommonDialog1.png"));
    if (!rendered) {
        QTextStream(stderr) << "cannot write the images to " << folder.path() << "\n";
        return 1;
    }
    return 0;
}

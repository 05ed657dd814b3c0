// Developer tool: renders the three windows and the file dialog to PNG files for review.
// Usage: quillpost_render_windows DIR

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/frm_server_setup.h"
#include "app/frm_status.h"
#include "app/send_stop.h"

namespace {

bool Render(QWidget& window, const QString& path) {
    window.show();
    QApplication::processEvents();
    return window.grab().save(path);
}

template <typename Widget>
Widget* Child(const QWidget& window, const char* name) {
    return window.findChild<Widget*>(name);
}

// A file of that size in the folder, for the attachment list.
QString SampleFile(const QTemporaryDir& folder, const QString& name, qint64 size) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.resize(size);
    }
    return file.fileName();
}

// The compose window as it is used: copies, a blind copy, files with their sizes, a letter,
// and a window made larger than its start.
void FillLetter(quillpost::frmMain& compose, const QTemporaryDir& folder) {
    Child<QLineEdit>(compose, "Text1")
        ->setText("Иван Петров <ivan.petrov@example.test>; buh@example.test");
    Child<QLineEdit>(compose, "TextCc")->setText("\"Сидорова, Анна\" <anna@example.test>");
    Child<QLineEdit>(compose, "TextBcc")->setText("archive@example.test");
    Child<QLineEdit>(compose, "Text2")->setText("Отчёт за квартал");
    Child<QPlainTextEdit>(compose, "Text3")
        ->setPlainText(
            "Добрый день!\n\nОтчёт за квартал и счета во вложении. Длинная строка "
            "переносится у края окна, а в письме остаётся одной строкой.\n");
    Child<QListWidget>(compose, "List1")
        ->addItems({SampleFile(folder, "Отчёт за квартал.xlsx", 245 * 1024),
                    SampleFile(folder, "Счёт 17.pdf", 3 * 1024 * 1024 + 200 * 1024)});
    Child<QCheckBox>(compose, "CheckReadReceipt")->setChecked(true);
    compose.resize(compose.size() + QSize(220, 140));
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
    const QTemporaryDir files;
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
    QFileDialog fileDialog(&compose);
    fileDialog.setFileMode(QFileDialog::ExistingFiles);
    fileDialog.setDirectory(QDir::currentPath());
    bool rendered = Render(compose, folder.filePath("frmMain.png")) &&
                    Render(setup, folder.filePath("frmServerSetup.png")) &&
                    Render(status, folder.filePath("frmStatus.png")) &&
                    Render(fileDialog, folder.filePath("CommonDialog1.png"));

    FillLetter(compose, files);
    Child<QPlainTextEdit>(setup, "TextSignature")
        ->setPlainText("Иван Петров\nООО «Ромашка», +7 495 000-00-00");
    status.SetProgress(100, 100);
    status.Add(quillpost::kMayBeDeliveredText);
    status.SetAbortEnabled(false);
    rendered = rendered && Render(compose, folder.filePath("frmMain-letter-resized.png")) &&
               Render(setup, folder.filePath("frmServerSetup-signature.png")) &&
               Render(status, folder.filePath("frmStatus-late-abort.png"));
    if (!rendered) {
        QTextStream(stderr) << "cannot write the images to " << folder.path() << "\n";
        return 1;
    }
    return 0;
}

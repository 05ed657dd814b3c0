#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/qt_loop_host.h"
#include "app/tests/compose_window.h"
#include "app/tests/widget_test_main.h"
#include "app/twips.h"
#include "app/window_fonts.h"
#include "test_support/loopback_listener.h"
#include "test_support/temporary_folder.h"

// The compose window itself: its controls, the attachment list, its texts and fonts, and the end
// of the program. Its sends are in frm_main_send_test.cpp.
namespace quillpost {

class FrmMainTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { RemoveStoreAndKey(); }

    void loadListsNoFileAndSelectsNormal() {
        frmMain window;
        QCOMPARE(List1(window)->count(), 0);
        auto* priority = Control<QComboBox>(window, "Combo1");
        QCOMPARE(priority->count(), 3);
        QCOMPARE(priority->currentIndex(), 1);
        QCOMPARE(priority->currentText(), QString("Нормальный"));
        QVERIFY(window.ServerSetupWindow() == nullptr);
        QVERIFY(window.StatusWindow() == nullptr);
    }

    void windowLooksAsDesigned() {
        frmMain window;
        QCOMPARE(window.windowTitle(), QString("Создание письма - Quillpost"));
        // Two rows below the body for "Копия" and "Скрытая копия".
        QCOMPARE(window.centralWidget()->size(), TwipsSize(8175, 5790 + 2 * 360));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!window.windowIcon().isNull());
        // The samples are placeholders: shown grey, never sent.
        QCOMPARE(Control<QLineEdit>(window, "Text1")->placeholderText(),
                 QString("first@localhost.localdomain; second@localhost.localdomain; "
                         "third@localhost.localdomain"));
        QCOMPARE(Control<QLineEdit>(window, "Text1")->text(), QString());
        QCOMPARE(Control<QLineEdit>(window, "Text1")->cursorPosition(), 0);
        QCOMPARE(Control<QLineEdit>(window, "Text2")->placeholderText(), QString("Русская Тема"));
        QCOMPARE(Control<QLineEdit>(window, "Text2")->text(), QString());
        QCOMPARE(Control<QPlainTextEdit>(window, "Text3")->placeholderText(),
                 QString("Текст сообщения"));
        QCOMPARE(Control<QPlainTextEdit>(window, "Text3")->toPlainText(), QString());
        QCOMPARE(Control<QWidget>(window, "Frame2")->geometry(), TwipsRect(120, 120, 7935, 2895));
        QCOMPARE(List1(window)->geometry(), TwipsRect(1200, 1080, 4935, 1230));
        QCOMPARE(Control<QPushButton>(window, "Command2(1)")->text(), QString("Убрать"));
        // The menus carry mnemonics: the texts are the same once the "&" is left out.
        QCOMPARE(Control<QAction>(window, "mnuSend")->text().remove('&'), QString("Отправить"));
        QCOMPARE(Control<QAction>(window, "mnuServerSetup")->text().remove('&'),
                 QString("Настроить сервер"));
        QVERIFY(Control<QAction>(window, "mnuSend")->shortcut().isEmpty());
        const QStringList menus = {window.menuBar()->actions()[0]->text().remove('&'),
                                   window.menuBar()->actions()[1]->text().remove('&')};
        QCOMPARE(menus, QStringList({"Письмо", "Опции"}));
    }

    void linesUnderTheMenuBar() {
        frmMain window;
        window.show();
        const QImage image = window.centralWidget()->grab().toImage();
        QCOMPARE(image.pixel(0, 0), window.palette().color(QPalette::Shadow).rgb());
        QCOMPARE(image.pixel(image.width() - 1, 1), window.palette().color(QPalette::Light).rgb());
    }

    void addAttachment_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("count");
        QTest::newRow("a file") << "/tmp/letter.txt" << 2;
        QTest::newRow("the same file again") << "/tmp/listed.txt" << 2;
        QTest::newRow("cancelled") << "" << 1;
    }
    void addAttachment() {
        QFETCH(QString, chosen);
        QFETCH(int, count);
        frmMain window;
        List1(window)->addItem("/tmp/listed.txt");
        window.ChooseAttachments = [&](QWidget* owner) {
            [&] { QCOMPARE(owner, &window); }();
            return chosen.isEmpty() ? QStringList() : QStringList{chosen};
        };
        QTest::mouseClick(Control<QPushButton>(window, "Command2(0)"), Qt::LeftButton);
        QCOMPARE(List1(window)->count(), count);
        if (count == 2) {
            QCOMPARE(List1(window)->item(1)->text(), chosen);
        }
    }

    void removeAttachment_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first selected") << 0 << QStringList{"b"};
        QTest::newRow("second selected") << 1 << QStringList{"a"};
        QTest::newRow("nothing selected") << -1 << QStringList{"a", "b"};
    }
    void removeAttachment() {
        QFETCH(int, selected);
        QFETCH(QStringList, left);
        frmMain window;
        List1(window)->clear();
        List1(window)->addItems({"a", "b"});
        if (selected >= 0) {
            List1(window)->setCurrentRow(selected);
        }
        QTest::mouseClick(Control<QPushButton>(window, "Command2(1)"), Qt::LeftButton);
        QStringList entries;
        for (int i = 0; i < List1(window)->count(); ++i) {
            entries << List1(window)->item(i)->text();
        }
        QCOMPARE(entries, left);
    }

    void removeTwiceRemovesOnlyTheSelectedEntry() {
        frmMain window;
        List1(window)->clear();
        List1(window)->addItems({"a", "b", "c"});
        List1(window)->setCurrentRow(0);
        QTest::mouseClick(Control<QPushButton>(window, "Command2(1)"), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(window, "Command2(1)"), Qt::LeftButton);
        QCOMPARE(List1(window)->count(), 2);
        QCOMPARE(List1(window)->item(0)->text(), QString("b"));
        QCOMPARE(List1(window)->item(1)->text(), QString("c"));
    }

    void droppedFilesAreAdded() {
        const testing::TemporaryFolder folder;
        const QString first = QString::fromStdString(folder.Write("first.txt", "1"));
        const QString second = QString::fromStdString(folder.Write("второй.txt", "2"));
        frmMain window;
        window.show();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second),
                      QUrl::fromLocalFile(QString::fromStdString(folder.Path().string())),
                      QUrl("https://mail.test/remote.txt")});
        QWidget* target = List1(window)->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(List1(window)->count(), 2);
        QCOMPARE(List1(window)->item(0)->text(), first);
        QCOMPARE(List1(window)->item(1)->text(), second);
    }

    void menusBoxesAndWindowsShareOneFont() {
        frmMain window;
        const QFont controls = ControlFont();
        QCOMPARE(window.font(), controls);
        QCOMPARE(window.menuBar()->font(), controls);
        QCOMPARE(window.menuBar()->actions()[0]->menu()->font(), controls);
        QCOMPARE(QMessageBox(QMessageBox::Critical, "Quillpost", "text").font(), controls);
    }

    void textFieldMenuSpeaksRussian() {
        frmMain window;
        const std::unique_ptr<QMenu> menu(
            Control<QLineEdit>(window, "Text2")->createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                texts << action->text().section('\t', 0, 0);
            }
        }
        QCOMPARE(texts.first(), QString("&Отменить действие"));
        QVERIFY2(texts.contains("&Копировать"), qPrintable(texts.join(", ")));
    }

    void fileDialogSpeaksRussian() {
        frmMain window;
        window.show();
        QStringList buttons;
        QTimer::singleShot(0, &window, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* box = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(box);
            buttons << box->button(QDialogButtonBox::Open)->text()
                    << box->button(QDialogButtonBox::Cancel)->text();
            QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        QTest::mouseClick(Control<QPushButton>(window, "Command2(0)"), Qt::LeftButton);
        QCOMPARE(buttons, QStringList({"&Открыть", "Отмена"}));
        QCOMPARE(List1(window)->count(), 0);
    }

    void programWritesNoCoreFile() {
        QProcess program;
        program.start(QUILLPOST_PROGRAM, {});
        QVERIFY(program.waitForStarted());
        const QString limits = QString("/proc/%1/limits").arg(program.processId());
        const auto coreLimit = [&] {
            QFile file(limits);
            const QString text = file.open(QIODevice::ReadOnly) ? file.readAll() : QString();
            const qsizetype line = text.indexOf("Max core file size");
            return text.mid(line, text.indexOf('\n', line) - line).simplified();
        };
        QVERIFY2(QTest::qWaitFor([&] { return coreLimit() == "Max core file size 0 0 bytes"; }),
                 qPrintable(coreLimit()));
        program.kill();
        program.waitForFinished();
    }

    void closingDuringTheSendEndsTheProgramAtOnce_data() {
        QTest::addColumn<QString>("moment");
        QTest::newRow("during the greeting wait") << "--close-during-send";
        QTest::newRow("with the settings dialog open") << "--close-during-dialog";
    }
    void closingDuringTheSendEndsTheProgramAtOnce() {
        QFETCH(QString, moment);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {moment});
        QVERIFY(child.waitForStarted());
        // The greeting wait alone would take five seconds.
        QVERIFY(child.waitForFinished(4000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(output.startsWith("closing"), qPrintable(output));
        QVERIFY2(!output.contains("returned"), qPrintable(output));
        if (moment == "--close-during-send") {
            // Progress lines appeared while Send was still waiting.
            QVERIFY2(output.contains("[0"), qPrintable(output));
        }
    }
};

// The child of closingDuringTheSendEndsTheProgramAtOnce: closes the compose window from a timer
// while a send waits for a silent server, or while the settings dialog is shown. Whatever is
// printed after the send or the dialog returns would mean the program did not end at once.
int CloseDuring(const QString& moment) {
    const testing::LoopbackListener server;  // never accepts: no greeting comes
    StoreServer(server.Port());
    frmMain window;
    window.show();
    Control<QLineEdit>(window, "Text1")->setText("one@mail.test");
    QTimer::singleShot(300, &window, [&] {
        const QString log = window.StatusWindow() ? window.StatusWindow()->Text() : QString();
        std::printf("closing; log: %s\n", log.toUtf8().constData());
        std::fflush(stdout);
        window.close();
    });
    if (moment == "--close-during-send") {
        window.mnuSend_Click();
    } else {
        window.mnuServerSetup_Click();
    }
    std::printf("returned\n");
    return 1;
}

}  // namespace quillpost

int main(int argc, char** argv) {
    // The child ends without running destructors, so it keeps the home its parent made and
    // will remove.
    const bool child = argc == 2 && QString(argv[1]).startsWith("--close-during-");
    std::optional<quillpost::TemporaryHome> home;
    if (!child) {
        home.emplace();
    }
    QApplication application(argc, argv);
    quillpost::SetUpApplication(application);
    const quillpost::QtLoopHost loopHost;
    if (child) {
        return quillpost::CloseDuring(argv[1]);
    }
    quillpost::FrmMainTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frm_main_test.moc"

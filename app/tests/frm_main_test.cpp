#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/qt_loop_host.h"
#include "app/tests/invalid_port_rows.h"
#include "app/tests/message_box_watcher.h"
#include "app/tests/widget_test_main.h"
#include "app/twips.h"
#include "app/window_fonts.h"
#include "settings/settings_store.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/loopback_listener.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

template <typename Widget>
Widget* Control(const frmMain& window, const QString& name) {
    auto* widget = window.findChild<Widget*>(name);
    Q_ASSERT(widget);
    return widget;
}

QListWidget* List1(const frmMain& window) {
    return Control<QListWidget>(window, "List1");
}

QProgressBar* ProgressBar(const frmMain& window) {
    return window.StatusWindow()->findChild<QProgressBar*>("ProgressBar1");
}

QPushButton* AbortButton(const frmMain& window) {
    return window.StatusWindow()->findChild<QPushButton*>("CommandAbort");
}

QString KeyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/Kestrova/password.key";
}

// The attachment list holds only a 20 MiB file in the folder, so the message takes a while.
void AttachOnlyALargeFile(frmMain& window, const testing::TemporaryFolder& folder) {
    List1(window)->clear();
    List1(window)->addItem(
        QString::fromStdString(folder.Write("large.bin", std::string(20 << 20, 'q'))));
}

// Runs then after the window has shown each MessageProgress of its component.
void AfterEachProgress(frmMain& window, std::function<void(int64_t, int64_t)> then) {
    window.SMTP1().Events.MessageProgress = [&window, show = window.SMTP1().Events.MessageProgress,
                                             then](int64_t sent, int64_t total) {
        show(sent, total);
        then(sent, total);
    };
}

void Send(frmMain& window) {
    Control<QAction>(window, "mnuSend")->trigger();
}

void StoreServer(int port) {
    WriteSetting("MailServer", "127.0.0.1");
    WriteSetting("MailServerPort", std::to_string(port));
}

using testing::CaptureSmtpServer;

// Runs the application's events until the server has accepted `count` messages; the last of
// them, or nullopt when they do not come within five seconds.
std::optional<CaptureSmtpServer::Message> WaitForMessage(const CaptureSmtpServer& server,
                                                         std::size_t count = 1) {
    std::vector<CaptureSmtpServer::Message> messages;
    if (!QTest::qWaitFor([&] { return (messages = server.Messages()).size() >= count; }, 5000)) {
        return std::nullopt;
    }
    return messages[count - 1];
}

}  // namespace

class FrmMainTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Kestrova.ini");
        QFile::remove(KeyPath());
    }

    void loadListsTheDemoFileAndSelectsNormal() {
        frmMain window;
        QCOMPARE(List1(window)->count(), 1);
        QCOMPARE(List1(window)->item(0)->text(),
                 QCoreApplication::applicationDirPath() + "/demo_file.jpg");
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
        QCOMPARE(window.centralWidget()->size(), TwipsSize(8175, 5790));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!window.windowIcon().isNull());
        QCOMPARE(Control<QLineEdit>(window, "Text1")->text(),
                 QString("first@localhost.localdomain; second@localhost.localdomain; "
                         "third@localhost.localdomain"));
        QCOMPARE(Control<QLineEdit>(window, "Text1")->cursorPosition(), 0);
        QCOMPARE(Control<QLineEdit>(window, "Text2")->text(), QString("Русская Тема"));
        QCOMPARE(Control<QPlainTextEdit>(window, "Text3")->toPlainText(),
                 QString("Текст сообщения\n"));
        QCOMPARE(Control<QWidget>(window, "Frame2")->geometry(), TwipsRect(120, 120, 7935, 2895));
        QCOMPARE(List1(window)->geometry(), TwipsRect(1200, 1080, 4935, 1230));
        QCOMPARE(Control<QPushButton>(window, "Command2(1)")->text(), QString("Убрать"));
        QCOMPARE(Control<QAction>(window, "mnuSend")->text(), QString("Отправить"));
        QCOMPARE(Control<QAction>(window, "mnuServerSetup")->text(), QString("Настроить сервер"));
        QVERIFY(Control<QAction>(window, "mnuSend")->shortcut().isEmpty());
        const QStringList menus = {window.menuBar()->actions()[0]->text(),
                                   window.menuBar()->actions()[1]->text()};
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
        QTest::newRow("the same file again")
            << QCoreApplication::applicationDirPath() + "/demo_file.jpg" << 2;
        QTest::newRow("cancelled") << "" << 1;
    }
    void addAttachment() {
        QFETCH(QString, chosen);
        QFETCH(int, count);
        frmMain window;
        window.ChooseAttachment = [&](QWidget* owner) {
            [&] { QCOMPARE(owner, &window); }();
            return chosen;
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

    void sendFillsTheComponentFromFieldsAndStore_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("priority");
        QTest::newRow("Низкий") << 0 << QByteArray("X-Priority: 4");
        QTest::newRow("Нормальный") << 1 << QByteArray("X-Priority: 3");
        QTest::newRow("Высокий") << 2 << QByteArray("X-Priority: 2");
    }
    void sendFillsTheComponentFromFieldsAndStore() {
        QFETCH(int, position);
        QFETCH(QByteArray, priority);
        CaptureSmtpServer server;
        WriteSetting("FromName", "Отправитель");
        WriteSetting("MailServer", "127.0.0.1");
        WriteSetting("MailServerPort", std::to_string(server.Port()) + "xyz");
        WriteSetting("FromMail", "sender@mail.test");
        WriteSetting("AuthLogin", "user");
        WriteSetting("AuthPassword", "pa55");
        QTemporaryFile attachment(QDir::tempPath() + "/attachment-XXXXXX.txt");
        QVERIFY(attachment.open());
        attachment.write("attached bytes");
        attachment.close();

        frmMain window;
        window.show();
        Control<QLineEdit>(window, "Text1")->setText("one@mail.test; two@mail.test");
        Control<QLineEdit>(window, "Text2")->setText("Subject");
        Control<QPlainTextEdit>(window, "Text3")->setPlainText("first line\nsecond line");
        Control<QComboBox>(window, "Combo1")->setCurrentIndex(position);
        List1(window)->clear();
        List1(window)->addItem(attachment.fileName());

        MessageBoxWatcher watcher;
        // A status line that comes after the close goes into a new hidden window.
        bool statusClosedFirst = false;
        watcher.OnShown = [&](const SeenMessageBox&) {
            statusClosedFirst = !window.StatusWindow() || !window.StatusWindow()->isVisible();
        };
        Send(window);
        const std::optional<CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        QCOMPARE(message->From, std::string("sender@mail.test"));
        QCOMPARE(message->To, (std::vector<std::string>{"one@mail.test", "two@mail.test"}));
        QCOMPARE(message->Login, std::optional<std::string>("user"));
        QCOMPARE(message->Password, std::optional<std::string>("pa55"));
        const QByteArray data = QByteArray::fromStdString(message->Data);
        QVERIFY(data.contains(priority));
        QVERIFY(data.contains("Subject"));
        QVERIFY(data.contains("first line\r\nsecond line"));
        QCOMPARE(window.SMTP1().MailBody, std::string("first line\r\nsecond line"));
        QVERIFY(data.contains(QFileInfo(attachment.fileName()).fileName().toUtf8()));
        QVERIFY(data.contains(QByteArray("attached bytes").toBase64()));

        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Question);
        QCOMPARE(watcher.Seen()[0].Title, QString("Quillpost"));
        QCOMPARE(watcher.Seen()[0].Text, QString("OK! Мыло отправлено, проверьте ящик."));
        QVERIFY(statusClosedFirst);
        QVERIFY(window.ServerSetupWindow() != nullptr);
        QVERIFY(!window.ServerSetupWindow()->isVisible());
    }

    void sendWithLittleStoredUsesTheDialogsBuiltInTexts() {
        CaptureSmtpServer server;
        StoreServer(server.Port());
        frmMain window;
        MessageBoxWatcher watcher;
        Send(window);
        const std::optional<CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        QCOMPARE(message->From, std::string("quillpost@localhost"));
        // The sample recipients pass the component's "*@*.*" filter, so a first send works.
        QCOMPARE(message->To, (std::vector<std::string>{"first@localhost.localdomain",
                                                        "second@localhost.localdomain",
                                                        "third@localhost.localdomain"}));
        // The built-in login comes with an empty password, so there is no AUTH.
        QVERIFY(!message->Login);
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QVERIFY(window.ServerSetupWindow() != nullptr);
    }

    void portOutsideTheRangeIsRefusedBeforeAnythingStarts_data() { AddInvalidPortRows(); }
    void portOutsideTheRangeIsRefusedBeforeAnythingStarts() {
        QFETCH(QString, port);
        WriteSetting("MailServer", "127.0.0.1");
        WriteSetting("MailServerPort", port.toStdString());
        frmMain window;
        MessageBoxWatcher watcher;
        Send(window);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QCOMPARE(watcher.Seen()[0].Title, QString("Quillpost"));
        QCOMPARE(watcher.Seen()[0].Text,
                 "Недопустимый SMTP-порт: «" + port + "». Укажите число от 1 до 65535.");
        QVERIFY(window.StatusWindow() == nullptr);
        QCOMPARE(window.SMTP1().Winsock1().State(), 0);
    }

    void lostKeyWithAnEmptyPasswordSendsWithoutAuth() {
        CaptureSmtpServer server;
        StoreServer(server.Port());
        WriteSetting("AuthPassword", "");
        QVERIFY(QFile::remove(KeyPath()));
        frmMain window;
        MessageBoxWatcher watcher;
        Send(window);
        const std::optional<CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        QVERIFY(!message->Login);
        QCOMPARE(window.SMTP1().AuthPassword, std::string());
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
    }

    void progressBarReachesTheWholeMessage() {
        CaptureSmtpServer server;
        StoreServer(server.Port());
        const testing::TemporaryFolder folder;
        frmMain window;
        AttachOnlyALargeFile(window, folder);
        std::vector<int> shown;
        AfterEachProgress(window,
                          [&](int64_t, int64_t) { shown.push_back(ProgressBar(window)->value()); });
        MessageBoxWatcher watcher;
        Send(window);
        QVERIFY(WaitForMessage(server, 1));
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 10000));
        QVERIFY(shown.size() > 1);
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        QVERIFY(shown.front() < 100);
        QCOMPARE(shown.back(), 100);
    }

    void abortMidMessageLeavesTheServerWithoutIt() {
        CaptureSmtpServer server;
        StoreServer(server.Port());
        const testing::TemporaryFolder folder;
        frmMain window;
        AttachOnlyALargeFile(window, folder);
        std::optional<int64_t> sentAtAbort;
        AfterEachProgress(window, [&](int64_t sent, int64_t total) {
            if (!sentAtAbort && sent < total) {
                sentAtAbort = sent;
                QTimer::singleShot(0, &window, [&] {
                    QVERIFY(AbortButton(window)->isEnabled());
                    QTest::mouseClick(AbortButton(window), Qt::LeftButton);
                });
            }
        });
        MessageBoxWatcher watcher;
        Send(window);
        QVERIFY(QTest::qWaitFor([&] { return !window.SMTP1().Busy; }, 10000));
        QVERIFY(sentAtAbort);
        QVERIFY(window.StatusWindow()->Text().startsWith("Отправка прервана\r\n"));
        QVERIFY(!AbortButton(window)->isEnabled());
        QCOMPARE(window.SMTP1().Winsock1().State(), 0);
        // The server has seen the connection close before the end of data.
        QTest::qWait(500);
        QVERIFY(server.Messages().empty());
        QVERIFY(watcher.Seen().empty());

        List1(window)->clear();
        Send(window);
        QVERIFY(WaitForMessage(server, 1));
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QCOMPARE(watcher.Seen()[0].Text, QString("OK! Мыло отправлено, проверьте ящик."));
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
        QCOMPARE(List1(window)->count(), 3);
        QCOMPARE(List1(window)->item(1)->text(), first);
        QCOMPARE(List1(window)->item(2)->text(), second);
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
        QCOMPARE(List1(window)->count(), 1);
    }

    void twoSendsAttachTheSameFilesAgain() {
        CaptureSmtpServer server;
        StoreServer(server.Port());
        frmMain window;
        MessageBoxWatcher watcher;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        for (int send = 1; send <= 2; ++send) {
            // The next send starts once the previous connection has been closed.
            QVERIFY(QTest::qWaitFor([&] { return window.SMTP1().Winsock1().State() == 0; }, 5000));
            Send(window);
            QVERIFY(WaitForMessage(server, send));
            QVERIFY(QTest::qWaitFor([&] { return int(watcher.Seen().size()) == send; }, 5000));
            QCOMPARE(window.SMTP1().Attachments,
                     std::vector<std::string>{List1(window)->item(0)->text().toStdString()});
        }
    }

    void failureKeepsTheProgressLogOpen() {
        CaptureSmtpServer server(CaptureSmtpServer::Recipients::Reject);
        StoreServer(server.Port());
        frmMain window;
        window.show();
        Control<QLineEdit>(window, "Text1")->setText("nobody@mail.test");
        QStringList events;
        const auto showInLog = window.SMTP1().Events.StatusChange;
        window.SMTP1().Events.StatusChange = [&](const std::string& line) {
            events << QString::fromStdString(line);
            showInLog(line);
        };
        MessageBoxWatcher watcher;
        bool statusOpenAtBox = false;
        watcher.OnShown = [&](const SeenMessageBox&) {
            statusOpenAtBox = window.StatusWindow() && window.StatusWindow()->isVisible();
        };
        Send(window);
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QTest::qWait(100);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QCOMPARE(watcher.Seen()[0].Title, QString("Quillpost"));
        QVERIFY2(watcher.Seen()[0].Text.startsWith("550"), qPrintable(watcher.Seen()[0].Text));
        QVERIFY(statusOpenAtBox);
        QVERIFY(window.StatusWindow() && window.StatusWindow()->isVisible());
        QVERIFY(!events.isEmpty());
        QString newestFirst;
        for (const QString& line : events) {
            newestFirst.prepend(line + "\r\n");
        }
        QCOMPARE(window.StatusWindow()->Text(), newestFirst);
    }

    // The server closes while a message of some MiB is going out, or goes silent under a short
    // time limit: the error box tells what happened, and the next send goes through.
    void failureEndsInTheErrorBoxAndTheNextSendWorks_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("error");
        const QString upToData =
            "S: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nS: 250 ok\n"
            "C: RCPT TO:<only@mail.test>\nS: 250 ok\nC: DATA\n";
        QTest::newRow("close mid-message")
            << upToData + "S: 354 go ahead\nC: <part>\nH:\n"
            << ""
            << "Сервер закрыл соединение на шаге «[8/9] Отправка письма»";
        QTest::newRow("silence after the greeting")
            << "S: 220 ready\nC: HELO *\n"
            << "1"
            << "Сервер не ответил за 1 с на шаге «[1/9] Идентификация».";
    }
    void failureEndsInTheErrorBoxAndTheNextSendWorks() {
        QFETCH(QString, script);
        QFETCH(QString, timeout);
        QFETCH(QString, error);
        QTemporaryFile attachment(QDir::tempPath() + "/attachment-XXXXXX.bin");
        QVERIFY(attachment.open());
        attachment.write(QByteArray(4 << 20, 'q'));
        attachment.close();
        WriteSetting("Timeout", timeout.toStdString());
        frmMain window;
        window.show();
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        List1(window)->clear();
        List1(window)->addItem(attachment.fileName());
        MessageBoxWatcher watcher;
        {
            testing::ScriptedSmtpServer server(script.toStdString());
            StoreServer(server.Port());
            Send(window);
            QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 10000));
            QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
            QVERIFY2(watcher.Seen()[0].Text.startsWith(error), qPrintable(watcher.Seen()[0].Text));
            QVERIFY(!window.SMTP1().Busy);
            QVERIFY(QTest::qWaitFor([&] { return server.Done(); }, 5000));
        }
        CaptureSmtpServer server;
        StoreServer(server.Port());
        Send(window);
        QVERIFY(WaitForMessage(server));
        QVERIFY(QTest::qWaitFor([&] { return watcher.Seen().size() == 2; }, 5000));
        QCOMPARE(watcher.Seen()[1].Text, QString("OK! Мыло отправлено, проверьте ящик."));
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

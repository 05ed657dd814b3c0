#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/qt_loop_host.h"
#include "app/tests/compose_window.h"
#include "app/tests/invalid_port_rows.h"
#include "app/tests/message_box_watcher.h"
#include "app/tests/widget_test_main.h"
#include "settings/settings_store.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/closed_port.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

// Sends from the compose window against servers on 127.0.0.1: what the component is filled with,
// the progress window, aborting, and the end of every send in a message box.
namespace quillpost {

using testing::CaptureSmtpServer;

class FrmMainSendTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { RemoveStoreAndKey(); }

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
        // Agreed to before: the password goes to this server in clear without a question.
        WriteSetting(kClearPasswordServerKey, "127.0.0.1:" + std::to_string(server.Port()));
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
        Control<QLineEdit>(window, "Text1")
            ->setText(
                "first@localhost.localdomain; second@localhost.localdomain; "
                "third@localhost.localdomain");
        MessageBoxWatcher watcher;
        Send(window);
        const std::optional<CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        QCOMPARE(message->From, std::string("quillpost@localhost"));
        // The placeholder's sample recipients pass the component's "*@*.*" filter.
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

    // Markup in a server's reply is the server's words, not the window's: the box shows the tags
    // as characters, and no link in it can be clicked.
    void aRefusalWithMarkupShowsAsPlainText() {
        const std::string reply = "550 <a href=\"http://x\">link</a>";
        testing::ScriptedSmtpServer server(
            "S: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nS: 250 ok\n"
            "C: RCPT TO:<only@mail.test>\nS: " +
            reply + "\n");
        StoreServer(server.Port());
        frmMain window;
        window.show();
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        Send(window);
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QVERIFY2(watcher.Seen()[0].Text.contains(QString::fromStdString(reply.substr(4))),
                 qPrintable(watcher.Seen()[0].Text));
        QCOMPARE(watcher.Seen()[0].Format, Qt::PlainText);
        QVERIFY(QTest::qWaitFor([&] { return server.Done(); }, 5000));
    }

    // A sparse file of 20 GiB is refused from its size before anything is read or connected;
    // the window stays with everything typed.
    void anAttachmentTooLargeForMemoryIsRefusedAndTheMessageStays() {
        const testing::ClosedPort closed;
        StoreServer(closed.Port());
        const testing::TemporaryFolder folder;
        const QString huge = QString::fromStdString(folder.Write("huge.bin", ""));
        QVERIFY(QFile::resize(huge, qint64{20} << 30));
        frmMain window;
        window.show();
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        Control<QLineEdit>(window, "Text2")->setText("Тема");
        Control<QPlainTextEdit>(window, "Text3")->setPlainText("Текст письма");
        List1(window)->clear();
        List1(window)->addItem(huge);
        MessageBoxWatcher watcher;
        Send(window);
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QVERIFY2(watcher.Seen()[0].Text.startsWith(
                     "Письмо слишком большое: 27,4 ГБ, допускается не больше "),
                 qPrintable(watcher.Seen()[0].Text));
        QVERIFY(window.isVisible());
        QCOMPARE(Control<QLineEdit>(window, "Text1")->text(), QString("only@mail.test"));
        QCOMPARE(Control<QLineEdit>(window, "Text2")->text(), QString("Тема"));
        QCOMPARE(Control<QPlainTextEdit>(window, "Text3")->toPlainText(), QString("Текст письма"));
        QCOMPARE(List1(window)->count(), 1);
        QCOMPARE(window.SMTP1().Winsock1().State(), 0);
    }

    // Far more than QLineEdit keeps by default (32,767 characters): every address typed reaches
    // the server whole.
    void aLongRecipientListReachesTheServerWhole() {
        std::vector<std::string> recipients;
        QStringList typed;
        for (int i = 0; i < 2000; ++i) {
            recipients.push_back("user" + std::to_string(i) + "@example.test");
            typed << QString::fromStdString(recipients.back());
        }
        CaptureSmtpServer server;
        StoreServer(server.Port());
        frmMain window;
        window.show();
        Control<QLineEdit>(window, "Text1")->setText(typed.join("; "));
        MessageBoxWatcher watcher;
        // Qt's own loop, not qWaitFor, whose sleeps between its passes would add up over two
        // thousand replies.
        QEventLoop untilTheBox;
        watcher.OnShown = [&](const SeenMessageBox&) { untilTheBox.quit(); };
        QTimer::singleShot(60000, &untilTheBox, &QEventLoop::quit);
        Send(window);
        untilTheBox.exec();
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Text, QString("OK! Мыло отправлено, проверьте ящик."));
        const std::optional<CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        QCOMPARE(message->To.size(), recipients.size());
        QCOMPARE(message->To, recipients);
    }

    void progressBarReachesTheWholeMessage() {
        CaptureSmtpServer server;
        StoreServer(server.Port());
        const testing::TemporaryFolder folder;
        frmMain window;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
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
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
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

    void twoSendsAttachTheSameFilesAgain() {
        CaptureSmtpServer server;
        StoreServer(server.Port());
        const testing::TemporaryFolder folder;
        frmMain window;
        MessageBoxWatcher watcher;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        List1(window)->addItem(QString::fromStdString(folder.Write("listed.txt", "listed")));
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
        QVERIFY2(watcher.Seen()[0].Text.startsWith(
                     "Сервер не принял получателя «nobody@mail.test», поэтому письмо не "
                     "отправлено никому.\r\n"),
                 qPrintable(watcher.Seen()[0].Text));
        QVERIFY2(watcher.Seen()[0].Text.contains("\r\n550 "), qPrintable(watcher.Seen()[0].Text));
        QVERIFY(statusOpenAtBox);
        QVERIFY(window.StatusWindow() && window.StatusWindow()->isVisible());
        QVERIFY(!events.isEmpty());
        QString newestFirst;
        for (const QString& line : events) {
            newestFirst.prepend(line + "\r\n");
        }
        QCOMPARE(window.StatusWindow()->Text(), newestFirst);
    }

    // Send returns after the greeting wait's passes; the window's loop goes on waiting for a
    // greeting that comes after 7 s, and the progress window says so.
    void greetingAfterSevenSecondsIsAwaitedAndTheMessageSent() {
        testing::ScriptedSmtpServer server(
            "P: 7\nS: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nS: 250 ok\n"
            "C: RCPT TO:<only@mail.test>\nS: 250 ok\nC: DATA\nS: 354 go ahead\nC: <message>\n"
            "S: 250 queued\nC: QUIT\nS: 221 bye\n");
        StoreServer(server.Port());
        frmMain window;
        window.show();
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        List1(window)->clear();
        MessageBoxWatcher watcher;
        Send(window);
        QVERIFY(window.StatusWindow() != nullptr);
        QVERIFY2(window.StatusWindow()->Text().contains(
                     "Подключение к серверу. Сервер ещё не ответил, ожидание до 300 с..."),
                 qPrintable(window.StatusWindow()->Text()));
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 15000));
        QCOMPARE(watcher.Seen()[0].Text, QString("OK! Мыло отправлено, проверьте ящик."));
        QVERIFY(QTest::qWaitFor([&] { return server.Done(); }, 5000));
        QVERIFY2(server.Matched(), server.Transcript().c_str());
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
        QTest::newRow("no greeting") << ""
                                     << "1"
                                     << "Сервер не ответил за 1 с на шаге «Подключение к серверу».";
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
};

}  // namespace quillpost

// The compose window's sends run on the socket loop, which the Qt loop drives.
int main(int argc, char** argv) {
    const quillpost::TemporaryHome home;
    QApplication application(argc, argv);
    quillpost::SetUpApplication(application);
    const quillpost::QtLoopHost loopHost;
    quillpost::FrmMainSendTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frm_main_send_test.moc"

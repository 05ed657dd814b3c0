#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/qt_loop_host.h"
#include "app/recent_recipients.h"
#include "app/send_stop.h"
#include "app/tests/compose_window.h"
#include "app/tests/message_box_watcher.h"
#include "app/tests/widget_test_main.h"
#include "mail_sender/smtp.h"
#include "sent_folder/sent_folder.h"
#include "settings/settings_store.h"
#include "socket_control/winsock.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/fake_dns_server.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

// What the window says about a letter that did not go, or did not go to everyone: a refusal
// explained in Russian, the addresses left out; a send stopped before the end of data delivered
// nothing, after it the server may have the letter.
// Closing the progress window never leaves a send going on unseen.
namespace quillpost {

namespace {

// The server takes the whole message and then says nothing for a while.
const std::string kSilentAfterData =
    "S: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nS: 250 ok\n"
    "C: RCPT TO:<only@mail.test>\nS: 250 ok\nC: DATA\nS: 354 go ahead\nC: <message>\nP: 3\n";

void StartSend(frmMain& window, int port) {
    StoreServer(port);
    window.show();
    Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
    Send(window);
}

}  // namespace

class FrmMainDeliveryTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { RemoveStoreAndKey(); }

    // The server's refusal comes with the component's Russian explanation before its own words.
    void aRefusalIsExplainedInRussian_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("535") << "C: MAIL FROM:*"
                             << "535 5.7.8 Authentication credentials invalid"
                             << "Сервер не принял логин или пароль.";
        QTest::newRow("530") << "C: MAIL FROM:*"
                             << "530 5.7.0 Must issue a STARTTLS command first"
                             << "Сервер принимает письма только после входа";
        QTest::newRow("552") << "C: MAIL FROM:*"
                             << "552 5.3.4 Message size exceeds fixed limit"
                             << "Письмо слишком большое для этого сервера";
        QTest::newRow("553") << "C: MAIL FROM:*"
                             << "553 5.1.3 Bad sender address syntax"
                             << "Сервер счёл адрес неправильным";
        QTest::newRow("451") << "C: MAIL FROM:*"
                             << "451 4.7.1 Greylisting in action"
                             << "Сервер временно не может принять письмо.";
        QTest::newRow("550 5.1.1") << "C: RCPT TO:<only@mail.test>"
                                   << "550 5.1.1 No such user"
                                   << "Сервер не принял получателя «only@mail.test», поэтому "
                                      "письмо не отправлено никому.";
    }
    void aRefusalIsExplainedInRussian() {
        QFETCH(QString, step);
        QFETCH(QString, reply);
        QFETCH(QString, explanation);
        std::string script = "S: 220 ready\nC: HELO *\nS: 250 hello\n";
        if (step.startsWith("C: RCPT")) {
            script += "C: MAIL FROM:*\nS: 250 ok\n";
        }
        script += step.toStdString() + "\nS: " + reply.toStdString() + "\n";
        testing::ScriptedSmtpServer server(script);
        frmMain window;
        MessageBoxWatcher watcher;
        StartSend(window, server.Port());
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        const QString text = watcher.Seen()[0].Text;
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QVERIFY2(text.startsWith(explanation), qPrintable(text));
        QVERIFY2(text.contains(reply), qPrintable(text));
        QVERIFY(QTest::qWaitFor([&] { return server.Done(); }, 5000));
        QVERIFY2(server.Matched(), server.Transcript().c_str());
    }

    // The copy in "Отправленные" is the letter as the server stored it, with its reply on top;
    // a letter the server refused leaves nothing there.
    void aSentLetterIsKeptAsTheServerStoredIt_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sent") << true;
        QTest::newRow("refused") << false;
    }
    void aSentLetterIsKeptAsTheServerStoredIt() {
        QFETCH(bool, accepted);
        const testing::CaptureSmtpServer server(
            accepted ? testing::CaptureSmtpServer::Recipients::Accept
                     : testing::CaptureSmtpServer::Recipients::Reject);
        const QString cur = QString::fromStdString((DefaultSentFolder() / "cur").string());
        QDir(QString::fromStdString(DefaultSentFolder().string())).removeRecursively();
        frmMain window;
        Control<QPlainTextEdit>(window, "Text3")->setPlainText(".a line with a dot\nstrings");
        MessageBoxWatcher watcher;
        StartSend(window, server.Port());
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        const QStringList files = QDir(cur).entryList(QDir::Files);
        if (!accepted) {
            QVERIFY(files.isEmpty());
            return;
        }
        const std::optional<testing::CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].endsWith(":2,S"));
        QFile copy(cur + "/" + files[0]);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray kept = copy.readAll();
        const QByteArray header =
            QByteArray::fromStdString(ServerReplyHeader(window.SMTP1().DataReply()));
        QVERIFY2(kept.startsWith(header), kept.left(200).constData());
        QCOMPARE(kept.mid(header.size()), QByteArray::fromStdString(message->Data));
        QCOMPARE(copy.permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // A letter that went to some of its addresses says so: the box names those left out, with
    // the warning icon; a letter that went to all of them shows the usual box.
    void theSuccessBoxNamesTheAddressesLeftOut_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("bcc");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        const QString sent = "OK! Мыло отправлено, проверьте ящик.";
        QTest::newRow("none left out") << "only@mail.test"
                                       << "" << sent << int(QMessageBox::Question);
        QTest::newRow("one")
            << "only@mail.test; boss@localhost"
            << ""
            << sent + "\n\nНе отправлено по адресу, не похожему на имя@домен.зона: boss@localhost"
            << int(QMessageBox::Warning);
        QTest::newRow("a blind copy too")
            << "Начальник <boss@localhost>, only@mail.test"
            << "ivan@mail"
            << sent +
                   "\n\nНе отправлено по адресам, не похожим на имя@домен.зона: "
                   "boss@localhost, ivan@mail"
            << int(QMessageBox::Warning);
    }
    void theSuccessBoxNamesTheAddressesLeftOut() {
        QFETCH(QString, to);
        QFETCH(QString, bcc);
        QFETCH(QString, text);
        QFETCH(int, icon);
        const testing::CaptureSmtpServer server;
        StoreServer(server.Port());
        frmMain window;
        window.show();
        Control<QLineEdit>(window, "Text1")->setText(to);
        Control<QLineEdit>(window, "TextBcc")->setText(bcc);
        MessageBoxWatcher watcher;
        Send(window);
        const std::optional<testing::CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        QCOMPARE(message->To, std::vector<std::string>{"only@mail.test"});
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Text, text);
        QCOMPARE(int(watcher.Seen()[0].Icon), icon);
        QCOMPARE(watcher.Seen()[0].Title, QString("Quillpost"));
        // Only the addresses it went to are offered again.
        const QStringList recent = RecentRecipients::Load();
        QVERIFY(recent.contains("only@mail.test"));
        for (const char* leftOut : {"boss@localhost", "Начальник <boss@localhost>", "ivan@mail"}) {
            QVERIFY2(!recent.contains(leftOut), qPrintable(recent.join("; ")));
        }
    }

    void theMenuOpensTheSentFolder() {
        frmMain window;
        QUrl opened;
        window.OpenFolder = [&](const QUrl& url) { opened = url; };
        Control<QAction>(window, "mnuSentFolder")->trigger();
        QCOMPARE(Control<QAction>(window, "mnuSentFolder")->text().remove('&'),
                 QString("Отправленные"));
        QCOMPARE(opened, QUrl::fromLocalFile(QString::fromStdString(DefaultSentFolder().string())));
        QVERIFY(QDir(opened.toLocalFile()).exists());
    }

    // Files over the provider's limit: the user is asked before anything goes up; "Нет" leaves
    // the letter unsent and nothing connected. The fake DNS server is the only one the resolver
    // knows, so not even a look-up leaves the machine.
    void filesOverTheProvidersLimitAreQuestionedBeforeTheUpload() {
        const testing::FakeDnsServer dns({}, {});
        QVERIFY(winsock::UseDnsServersForTesting(dns.Address()));
        const testing::TemporaryFolder folder;
        QFile large(QString::fromStdString(folder.Write("large.bin", "")));
        QVERIFY(large.resize(31 << 20));
        WriteSetting("MailServer", "smtp.yandex.ru");
        frmMain window;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        List1(window)->addItem(large.fileName());
        MessageBoxWatcher watcher;
        watcher.Press = "&Нет";
        Send(window);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Question);
        QVERIFY2(watcher.Seen()[0].Text.startsWith("Файлы вместе занимают 31,0 МБ, а Яндекс "
                                                   "принимает письма с вложениями не больше "
                                                   "30,0 МБ"),
                 qPrintable(watcher.Seen()[0].Text));
        QVERIFY(window.StatusWindow() == nullptr);
        QCOMPARE(window.SMTP1().Winsock1().State(), 0);
    }

    void anAbortAfterTheEndOfDataSaysTheLetterMayBeDelivered() {
        testing::ScriptedSmtpServer server(kSilentAfterData);
        frmMain window;
        StartSend(window, server.Port());
        QVERIFY(QTest::qWaitFor([&] { return window.SMTP1().EndOfDataSent(); }, 5000));
        QTest::mouseClick(AbortButton(window), Qt::LeftButton);
        QVERIFY2(window.StatusWindow()->Text().startsWith(QString(kMayBeDeliveredText) + "\r\n"),
                 qPrintable(window.StatusWindow()->Text()));
        QVERIFY(!window.SMTP1().Busy);
        QVERIFY(QTest::qWaitFor([&] { return server.Done(); }, 5000));
    }

    // Closing the progress window mid-send asks first: "Нет" keeps the window and the send, "Да"
    // stops it; after the end of data the question says the letter may be delivered.
    void closingTheProgressWindowMidSendAsks_data() {
        QTest::addColumn<bool>("afterData");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("escape");
        QTest::newRow("before the data, stop") << false << "&Да" << false;
        QTest::newRow("before the data, go on") << false << "&Нет" << false;
        QTest::newRow("after the data, stop") << true << "&Да" << false;
        QTest::newRow("Escape, go on") << false << "&Нет" << true;
    }
    void closingTheProgressWindowMidSendAsks() {
        QFETCH(bool, afterData);
        QFETCH(QString, answer);
        QFETCH(bool, escape);
        // A greeting that takes a while, or a server silent after the data.
        testing::ScriptedSmtpServer server(afterData ? kSilentAfterData : "P: 3\n");
        frmMain window;
        StartSend(window, server.Port());
        if (afterData) {
            QVERIFY(QTest::qWaitFor([&] { return window.SMTP1().EndOfDataSent(); }, 5000));
        }
        MessageBoxWatcher watcher;
        watcher.Press = answer;
        if (escape) {
            QTest::keyClick(window.StatusWindow(), Qt::Key_Escape);
        } else {
            QVERIFY(window.StatusWindow()->close() == (answer == "&Да"));
        }
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Question);
        QCOMPARE(watcher.Seen()[0].Text.startsWith(kMayBeDeliveredText), afterData);
        QCOMPARE(window.SMTP1().Busy, answer != "&Да");
        if (answer != "&Да") {
            QVERIFY(window.StatusWindow()->isVisible());
            window.SMTP1().Abort();
        }
        QVERIFY(QTest::qWaitFor([&] { return server.Done(); }, 8000));
    }
};

}  // namespace quillpost

int main(int argc, char** argv) {
    const quillpost::TemporaryHome home;
    QApplication application(argc, argv);
    quillpost::SetUpApplication(application);
    const quillpost::QtLoopHost loopHost;
    quillpost::FrmMainDeliveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frm_main_delivery_test.moc"

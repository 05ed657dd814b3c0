#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

#include "app/application_setup.h"
#include "app/frm_main.h"
#include "app/qt_loop_host.h"
#include "app/send_stop.h"
#include "app/tests/compose_window.h"
#include "app/tests/message_box_watcher.h"
#include "app/tests/widget_test_main.h"
#include "mail_sender/smtp.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/scripted_smtp_server.h"

// What the window says about a letter whose send is stopped: before the end of data nothing was
// delivered; after it the server may have the letter. Closing the progress window never leaves a
// send going on unseen.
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
        QTest::newRow("before the data, stop") << false << "&Да";
        QTest::newRow("before the data, go on") << false << "&Нет";
        QTest::newRow("after the data, stop") << true << "&Да";
    }
    void closingTheProgressWindowMidSendAsks() {
        QFETCH(bool, afterData);
        QFETCH(QString, answer);
        // A greeting that takes a while, or a server silent after the data.
        testing::ScriptedSmtpServer server(afterData ? kSilentAfterData : "P: 3\n");
        frmMain window;
        StartSend(window, server.Port());
        if (afterData) {
            QVERIFY(QTest::qWaitFor([&] { return window.SMTP1().EndOfDataSent(); }, 5000));
        }
        MessageBoxWatcher watcher;
        watcher.Press = answer;
        QVERIFY(window.StatusWindow()->close() == (answer == "&Да"));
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

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/application_setup.h"
#include "app/draft_store.h"
#include "app/frm_main.h"
#include "app/menu_bar_edge.h"
#include "app/qt_loop_host.h"
#include "app/recent_recipients.h"
#include "app/tests/compose_window.h"
#include "app/tests/message_box_watcher.h"
#include "app/tests/widget_test_main.h"
#include "app/twips.h"
#include "settings/settings_store.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/temporary_folder.h"

// The compose window as a place to write letters in: the recipients it takes or refuses, the
// draft that outlives it, its size and its keys.
namespace quillpost {

using testing::CaptureSmtpServer;

namespace {

QLineEdit* Field(const frmMain& window, const char* name) {
    return Control<QLineEdit>(window, name);
}

// Fills every part of the letter, so that a draft can be compared whole.
Draft SampleDraft(const testing::TemporaryFolder& folder) {
    return {"Иван Петров <ivan@mail.test>",
            "copy@mail.test",
            "hidden@mail.test",
            "Отчёт за квартал",
            "Добрый день!\nОтчёт во вложении.",
            {QString::fromStdString(folder.Write("отчёт.txt", "report"))},
            2,
            true};
}

}  // namespace

class FrmMainLetterTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { RemoveStoreAndKey(); }

    // Lists that cannot be sent as typed are refused before anything connects, in a box that
    // names the entry.
    void aRecipientListThatIsNoListIsRefusedBeforeConnecting_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("a space inside the address") << "Text1"
                                                    << "ivan petrov@mail.test"
                                                    << "«ivan petrov@mail.test»";
        QTest::newRow("nothing typed") << "Text1"
                                       << ""
                                       << "не указан ни один адрес получателя";
        QTest::newRow("only separators") << "Text1"
                                         << " ; , "
                                         << "не указан ни один адрес";
        QTest::newRow("no @") << "Text1"
                              << "ivan.petrov"
                              << "«ivan.petrov»";
        QTest::newRow("a bad copy") << "TextCc"
                                    << "copy mail.test"
                                    << "поле «Копия»";
        QTest::newRow("a bad blind copy") << "TextBcc"
                                          << "x@"
                                          << "поле «Скрытая копия»";
    }
    void aRecipientListThatIsNoListIsRefusedBeforeConnecting() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        const CaptureSmtpServer server;
        StoreServer(server.Port());
        frmMain window;
        Field(window, "Text1")->setText(field == "Text1" ? typed : "ok@mail.test");
        if (field != "Text1") {
            Field(window, field.toUtf8().constData())->setText(typed);
        }
        MessageBoxWatcher watcher;
        Send(window);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QVERIFY2(watcher.Seen()[0].Text.contains(named), qPrintable(watcher.Seen()[0].Text));
        QVERIFY(window.StatusWindow() == nullptr);
        QCOMPARE(window.SMTP1().Winsock1().State(), 0);
        QTest::qWait(200);
        QVERIFY(server.Messages().empty());
    }

    // What the server is told and what the letter says: names as encoded words in To and Cc,
    // blind copies in the envelope alone, the read receipt to the sender.
    void recipientsGoOutAsTyped_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("bcc");
        QTest::addColumn<QStringList>("envelope");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("named") << "Иван Петров <ivan@mail.test>"
                               << ""
                               << "" << QStringList{"ivan@mail.test"}
                               << QStringList{
                                      "To: =?windows-1251?B?yOLg7SDP5fLw7uI=?= "
                                      "<ivan@mail.test>\r\n"};
        QTest::newRow("quoted with a comma")
            << "\"Петров, Иван\" <ivan@mail.test>, second@mail.test"
            << ""
            << "" << QStringList{"ivan@mail.test", "second@mail.test"}
            << QStringList{"<ivan@mail.test>, second@mail.test\r\n"};
        QTest::newRow("copy and blind copy")
            << "to@mail.test"
            << "copy@mail.test"
            << "hidden@mail.test"
            << QStringList{"to@mail.test", "copy@mail.test", "hidden@mail.test"}
            << QStringList{"To: to@mail.test\r\n", "Cc: copy@mail.test\r\n"};
    }
    void recipientsGoOutAsTyped() {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, bcc);
        QFETCH(QStringList, envelope);
        QFETCH(QStringList, headers);
        const CaptureSmtpServer server;
        StoreServer(server.Port());
        frmMain window;
        Field(window, "Text1")->setText(to);
        Field(window, "TextCc")->setText(cc);
        Field(window, "TextBcc")->setText(bcc);
        Control<QCheckBox>(window, "CheckReadReceipt")->setChecked(true);
        MessageBoxWatcher watcher;
        Send(window);
        const std::optional<CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        std::vector<std::string> expected;
        for (const QString& address : envelope) {
            expected.push_back(address.toStdString());
        }
        QCOMPARE(message->To, expected);
        const QByteArray data = QByteArray::fromStdString(message->Data);
        const QByteArray head = data.left(data.indexOf("\r\n\r\n") + 2);
        for (const QString& header : headers) {
            QVERIFY2(head.contains(header.toUtf8()), head.constData());
        }
        QVERIFY2(!head.contains("hidden@mail.test"), head.constData());
        QVERIFY2(!head.contains("Bcc"), head.constData());
        QVERIFY2(head.contains("Disposition-Notification-To: quillpost@localhost\r\n"),
                 head.constData());
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
    }

    // Every address a letter went to is offered when the user types a part of it, in any of the
    // three fields; choosing one completes the entry after the last separator.
    void recentRecipientsAreOfferedAsTheUserTypes() {
        const CaptureSmtpServer server;
        StoreServer(server.Port());
        {
            frmMain window;
            Field(window, "Text1")->setText("Иван Петров <ivan@mail.test>; two@mail.test");
            Field(window, "TextBcc")->setText("hidden@mail.test");
            MessageBoxWatcher watcher;
            Send(window);
            QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        }
        QCOMPARE(RecentRecipients::Load(), QStringList({"Иван Петров <ivan@mail.test>",
                                                        "two@mail.test", "hidden@mail.test"}));
        QCOMPARE(QFileInfo(RecentRecipients::Path()).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* cc = Field(window, "TextCc");
        cc->setFocus();
        QTest::keyClicks(cc, "first@mail.test, IVAN");
        auto* completer = cc->findChild<QCompleter*>();
        QVERIFY(completer);
        QVERIFY(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }));
        QCOMPARE(completer->completionCount(), 1);
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(cc->text(), QString("first@mail.test, Иван Петров <ivan@mail.test>"));
    }

    // The stored signature goes below the body after the "-- " line; the editor keeps the body.
    void theSignatureGoesBelowTheBody() {
        const CaptureSmtpServer server;
        StoreServer(server.Port());
        WriteSetting("Signature", "Иван Петров\nООО «Ромашка»");
        frmMain window;
        Field(window, "Text1")->setText("only@mail.test");
        Control<QPlainTextEdit>(window, "Text3")->setPlainText("Добрый день!");
        MessageBoxWatcher watcher;
        Send(window);
        QVERIFY(WaitForMessage(server));
        QCOMPARE(window.SMTP1().MailBody,
                 std::string("Добрый день!\r\n-- \r\nИван Петров\r\nООО «Ромашка»"));
        QCOMPARE(Control<QPlainTextEdit>(window, "Text3")->toPlainText(), QString("Добрый день!"));
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
    }

    // One recipient refused: nobody gets the letter, and the box names the refused address.
    void aRefusedRecipientStopsTheLetterForEveryone() {
        testing::ScriptedSmtpServer server(
            "S: 220 ready\nC: HELO *\nS: 250 hello\nC: MAIL FROM:*\nS: 250 ok\n"
            "C: RCPT TO:<first@mail.test>\nS: 250 ok\n"
            "C: RCPT TO:<second@mail.test>\nS: 550 5.1.1 no such user\n");
        StoreServer(server.Port());
        frmMain window;
        Field(window, "Text1")->setText("first@mail.test; second@mail.test");
        MessageBoxWatcher watcher;
        Send(window);
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QVERIFY2(watcher.Seen()[0].Text.contains("«second@mail.test»"),
                 qPrintable(watcher.Seen()[0].Text));
        QVERIFY(QTest::qWaitFor([&] { return server.Done(); }, 5000));
        QVERIFY2(server.Matched(), server.Transcript().c_str());
    }

    void resizingGrowsTheBodyAndTheLists() {
        frmMain window;
        window.show();
        auto* body = Control<QPlainTextEdit>(window, "Text3");
        const QSize bodyAtStart = body->size();
        const QRect listAtStart = List1(window)->geometry();
        const QRect buttonAtStart = Control<QWidget>(window, "Command2(0)")->geometry();
        QCOMPARE(body->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        window.resize(window.size() + QSize(200, 150));
        QVERIFY(QTest::qWaitFor([&] { return body->size() == bodyAtStart + QSize(200, 150); }));
        QCOMPARE(List1(window)->geometry(), listAtStart.adjusted(0, 0, 200, 0));
        QCOMPARE(Control<QWidget>(window, "Command2(0)")->geometry(),
                 buttonAtStart.translated(200, 0));
        QCOMPARE(Control<QWidget>(window, "Frame2")->geometry().topLeft(),
                 TwipsRect(120, 120, 7935, 2895).topLeft());
        // The line under the menu bar spans the whole width.
        QCOMPARE(window.findChild<MenuBarEdge*>()->width(), window.centralWidget()->width());
    }

    void theFilesTotalIsShownBesideTheList() {
        const testing::TemporaryFolder folder;
        frmMain window;
        auto* total = Control<QLabel>(window, "LabelTotalSize");
        QCOMPARE(total->text(), QString());
        List1(window)->addItems(
            {QString::fromStdString(folder.Write("a.txt", std::string(1500, 'a'))),
             QString::fromStdString(folder.Write("b.txt", std::string(2048, 'b')))});
        QCOMPARE(total->text(), QString("Всего: 3,5 КБ"));
        List1(window)->clear();
        QCOMPARE(total->text(), QString());
    }

    void ctrlEnterSends() {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        MessageBoxWatcher watcher;
        auto* body = Control<QPlainTextEdit>(window, "Text3");
        body->setFocus();
        QTest::keyClick(body, Qt::Key_Return, Qt::ControlModifier);
        // Nothing is typed in "E-mail:", so the send stops at the recipients' box.
        QCOMPARE(watcher.Seen().size(), 1u);
        QVERIFY(watcher.Seen()[0].Text.contains("не указан ни один адрес"));
        QCOMPARE(body->toPlainText(), QString());
    }

    void aDraftOutlivesTheWindow() {
        const testing::TemporaryFolder folder;
        const Draft written = SampleDraft(folder);
        {
            frmMain window;
            Field(window, "Text1")->setText(written.To);
            Field(window, "TextCc")->setText(written.Cc);
            Field(window, "TextBcc")->setText(written.Bcc);
            Field(window, "Text2")->setText(written.Subject);
            Control<QPlainTextEdit>(window, "Text3")->setPlainText(written.Body);
            List1(window)->addItems(written.Files);
            Control<QComboBox>(window, "Combo1")->setCurrentIndex(written.Priority);
            Control<QCheckBox>(window, "CheckReadReceipt")->setChecked(written.ReadReceipt);
        }
        QCOMPARE(QFileInfo(DraftPath()).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        frmMain window;
        QCOMPARE(Field(window, "Text1")->text(), written.To);
        QCOMPARE(Field(window, "TextCc")->text(), written.Cc);
        QCOMPARE(Field(window, "TextBcc")->text(), written.Bcc);
        QCOMPARE(Field(window, "Text2")->text(), written.Subject);
        QCOMPARE(Control<QPlainTextEdit>(window, "Text3")->toPlainText(), written.Body);
        QCOMPARE(List1(window)->count(), 1);
        QCOMPARE(List1(window)->item(0)->text(), written.Files[0]);
        QCOMPARE(Control<QComboBox>(window, "Combo1")->currentIndex(), written.Priority);
        QVERIFY(Control<QCheckBox>(window, "CheckReadReceipt")->isChecked());
    }

    // A sent letter is no draft; one the server refused stays for the next try.
    void aSentLetterClearsTheDraftAndAFailedOneKeepsIt_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sent") << true;
        QTest::newRow("refused") << false;
    }
    void aSentLetterClearsTheDraftAndAFailedOneKeepsIt() {
        QFETCH(bool, accepted);
        const CaptureSmtpServer server(accepted ? CaptureSmtpServer::Recipients::Accept
                                                : CaptureSmtpServer::Recipients::Reject);
        StoreServer(server.Port());
        {
            frmMain window;
            Field(window, "Text1")->setText("only@mail.test");
            Field(window, "Text2")->setText("Черновик");
            MessageBoxWatcher watcher;
            Send(window);
            QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
            QCOMPARE(QFile::exists(DraftPath()), !accepted);
        }
        frmMain window;
        QCOMPARE(Field(window, "Text2")->text(), accepted ? QString() : QString("Черновик"));
    }

    // The child types for ever, its draft kept every few seconds; killed at any moment, it
    // leaves the draft whole, the last one kept or the one before.
    void aDraftSurvivesTheProgramKilledMidTyping() {
        for (int round = 0; round < 2; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--type-for-ever"});
            QVERIFY(child.waitForStarted());
            QByteArray said;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    child.waitForReadyRead(50);
                    said += child.readAllStandardOutput();
                    return said.count("kept") >= 2;
                },
                20000));
            child.kill();
            QVERIFY(child.waitForFinished());
            QFile file(DraftPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(QJsonDocument::fromJson(file.readAll()).isObject());
            const std::optional<Draft> draft = LoadDraft();
            QVERIFY(draft);
            QCOMPARE(draft->To, QString("typist@mail.test"));
            QVERIFY(draft->Body.startsWith("строка"));
        }
    }
};

// The child of aDraftSurvivesTheProgramKilledMidTyping: types a long body line after line and
// says "kept" whenever the draft file has changed.
int TypeForEver() {
    frmMain window;
    Field(window, "Text1")->setText("typist@mail.test");
    auto* body = Control<QPlainTextEdit>(window, "Text3");
    QString line = QString("строка ").repeated(200) + "\n";
    QDateTime lastKept;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        body->appendPlainText(line);
        const QDateTime modified = QFileInfo(DraftPath()).lastModified();
        if (modified.isValid() && modified != lastKept) {
            lastKept = modified;
            std::printf("kept\n");
            std::fflush(stdout);
        }
    });
    typing.start(5);
    return QApplication::exec();
}

}  // namespace quillpost

int main(int argc, char** argv) {
    // The child is killed, so it keeps the home its parent made and will remove.
    const bool child = argc == 2 && QString(argv[1]) == "--type-for-ever";
    std::optional<quillpost::TemporaryHome> home;
    if (!child) {
        home.emplace();
    }
    QApplication application(argc, argv);
    quillpost::SetUpApplication(application);
    const quillpost::QtLoopHost loopHost;
    if (child) {
        return quillpost::TypeForEver();
    }
    quillpost::FrmMainLetterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frm_main_letter_test.moc"

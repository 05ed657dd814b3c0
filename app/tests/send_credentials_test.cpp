#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>

#include "app/application_setup.h"
#include "app/ca_file_choice.h"
#include "app/frm_main.h"
#include "app/frm_server_setup.h"
#include "app/qt_loop_host.h"
#include "app/tests/compose_window.h"
#include "app/tests/message_box_watcher.h"
#include "common/security.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "settings/tests/temporary_home.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/test_certificates.h"

// The compose window's sends and their credentials: a password in clear only after the user
// agreed for that server, never with a stored password that does not open; the CA file of the
// settings dialog.
namespace quillpost {

using testing::CaptureSmtpServer;
using testing::ScriptedSmtpServer;
using testing::TestCertificates;

namespace {

constexpr char kQuestion[] = "Пароль будет передан без шифрования. Отправить?";

// The texts of the question's buttons, as the platform names them.
QString Yes() {
    return QCoreApplication::translate("QPlatformTheme", "&Yes");
}
QString No() {
    return QCoreApplication::translate("QPlatformTheme", "&No");
}

void StoreCredentials(int port, const std::string& password) {
    StoreServer(port);
    WriteSetting("AuthLogin", "user");
    WriteSetting("AuthPassword", password);
}

}  // namespace

class SendCredentialsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { RemoveStoreAndKey(); }

    void noToTheQuestionSendsNothing() {
        CaptureSmtpServer server;
        StoreCredentials(server.Port(), "pa55");
        frmMain window;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        watcher.Press = No();
        Send(window);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Question);
        QCOMPARE(watcher.Seen()[0].Title, QString("Quillpost"));
        QCOMPARE(watcher.Seen()[0].Text, QString(kQuestion));
        QCOMPARE(watcher.Seen()[0].Format, Qt::PlainText);
        QCOMPARE(watcher.Seen()[0].Buttons, QStringList({Yes(), No()}));
        // The send never started: no progress window, no connection, nothing remembered.
        QVERIFY(window.StatusWindow() == nullptr);
        QCOMPARE(window.SMTP1().Winsock1().State(), 0);
        QVERIFY(server.Messages().empty());
        QCOMPARE(StoredSetting(kClearPasswordServerKey), std::nullopt);
    }

    void yesSendsAndTheNextSendToTheServerDoesNotAsk() {
        CaptureSmtpServer server;
        StoreCredentials(server.Port(), "pa55");
        frmMain window;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        watcher.Press = Yes();
        Send(window);
        const std::optional<CaptureSmtpServer::Message> first = WaitForMessage(server);
        QVERIFY(first);
        QCOMPARE(first->Password, std::optional<std::string>("pa55"));
        QVERIFY(QTest::qWaitFor([&] { return watcher.Seen().size() == 2; }, 5000));
        QCOMPARE(watcher.Seen()[0].Text, QString(kQuestion));
        QCOMPARE(StoredSetting(kClearPasswordServerKey),
                 "127.0.0.1:" + std::to_string(server.Port()));

        QVERIFY(QTest::qWaitFor([&] { return !window.SMTP1().Busy; }, 5000));
        Send(window);
        QVERIFY(WaitForMessage(server, 2));
        QVERIFY(QTest::qWaitFor([&] { return watcher.Seen().size() == 3; }, 5000));
        QCOMPARE(watcher.Seen()[1].Text, QString("OK! Мыло отправлено, проверьте ящик."));
        QCOMPARE(watcher.Seen()[2].Text, QString("OK! Мыло отправлено, проверьте ящик."));
    }

    // A yes is for one server and port: another port asks again.
    void aYesForAnotherPortAsksAgain() {
        CaptureSmtpServer server;
        StoreCredentials(server.Port(), "pa55");
        WriteSetting(kClearPasswordServerKey, "127.0.0.1:" + std::to_string(server.Port() + 1));
        frmMain window;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        watcher.Press = No();
        Send(window);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Text, QString(kQuestion));
        QVERIFY(window.StatusWindow() == nullptr);
    }

    // The key file is lost: whether it sealed a password or the empty one, the send stops with
    // the settings dialog's text before anything connects.
    void aStoredPasswordThatDoesNotOpenStopsTheSend_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("a password") << "pa55";
        QTest::newRow("the empty password") << "";
    }
    void aStoredPasswordThatDoesNotOpenStopsTheSend() {
        QFETCH(QString, password);
        ScriptedSmtpServer server("S: 220 ready\n");
        StoreCredentials(server.Port(), password.toStdString());
        WriteSetting("Security", std::string(SettingText(Security::None)));
        QVERIFY(QFile::remove(KeyPath()));
        frmMain window;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        Send(window);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QCOMPARE(watcher.Seen()[0].Text,
                 QString("Сохранённый пароль не удалось прочитать. Введите пароль заново."));
        QVERIFY(window.StatusWindow() == nullptr);
        QTest::qWait(200);
        QCOMPARE(server.Transcript(), std::string());
    }

    // "Обзор…" fills the CA file, which "Ok" stores with the six.
    void theDialogsChooserStoresTheCaFile() {
        frmServerSetup dialog(nullptr);
        auto* chooser = dialog.findChild<CaFileChoice*>();
        QVERIFY(chooser);
        QString offered;
        chooser->ChooseFile = [&](QWidget*, const QString& present) {
            offered = present;
            return QString("/etc/quillpost/ca.pem");
        };
        auto* apply = dialog.findChild<QPushButton*>("Command1(2)");
        QVERIFY(!apply->isEnabled());
        dialog.findChild<QPushButton*>("CommandCaFile")->click();
        QCOMPARE(offered, QString());
        QCOMPARE(dialog.findChild<QLineEdit*>("TextCaFile")->text(),
                 QString("/etc/quillpost/ca.pem"));
        QVERIFY(apply->isEnabled());
        dialog.findChild<QPushButton*>("Command1(0)")->click();
        QCOMPARE(ReadSetting(kCaFileKey, ""), std::string("/etc/quillpost/ca.pem"));
        // A cancelled choice keeps the file.
        frmServerSetup again(nullptr);
        again.findChild<CaFileChoice*>()->ChooseFile = [](QWidget*, const QString&) {
            return QString();
        };
        again.findChild<QPushButton*>("CommandCaFile")->click();
        QCOMPARE(again.findChild<QLineEdit*>("TextCaFile")->text(),
                 QString("/etc/quillpost/ca.pem"));
    }

    // The test authority is no system authority: the send goes through only with its file.
    void theStoredCaFileIsTrustedBySends() {
        CaptureSmtpServer::TlsOptions tls;
        tls.Start = CaptureSmtpServer::TlsStart::Implicit;
        const CaptureSmtpServer server(tls);
        StoreServer(server.Port());
        WriteSetting("Security", std::string(SettingText(Security::ImplicitTls)));
        WriteSetting(kCaFileKey, TestCertificates::Get().Authority());
        frmMain window;
        Control<QLineEdit>(window, "Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        Send(window);
        const std::optional<CaptureSmtpServer::Message> message = WaitForMessage(server);
        QVERIFY(message);
        QVERIFY(message->Encrypted);
        QCOMPARE(window.SMTP1().CaFile, TestCertificates::Get().Authority());
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QCOMPARE(watcher.Seen()[0].Text, QString("OK! Мыло отправлено, проверьте ящик."));
    }
};

}  // namespace quillpost

// The sends run on the socket loop, which the Qt loop drives.
int main(int argc, char** argv) {
    const quillpost::TemporaryHome home;
    QApplication application(argc, argv);
    quillpost::SetUpApplication(application);
    const quillpost::QtLoopHost loopHost;
    quillpost::SendCredentialsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "send_credentials_test.moc"

// The encryption choice of the settings dialog, and encrypted sends from the compose window with
// the certificate trust box, against aiosmtpd speaking TLS on 127.0.0.1.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "app/draft_store.h"
#include "app/frm_main.h"
#include "app/frm_server_setup.h"
#include "app/qt_loop_host.h"
#include "app/tests/message_box_watcher.h"
#include "app/tests/widget_test_main.h"
#include "common/security.h"
#include "settings/settings_store.h"
#include "socket_control/winsock.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/closed_port.h"
#include "test_support/test_certificates.h"

namespace quillpost {
namespace {

using testing::CaptureSmtpServer;
using testing::TestCertificates;

constexpr int kPortField = 2;
constexpr int kPasswordField = 5;
const QString kTrust = "Доверять этому сертификату";

QComboBox* Choice(const QWidget& dialog) {
    return dialog.findChild<QComboBox*>("ComboSecurity");
}

QLineEdit* Field(const QWidget& dialog, int index) {
    return dialog.findChild<QLineEdit*>(QString("Text1(%1)").arg(index));
}

// As the user chooses: the entry shown with that text, and its activation.
void Choose(const QWidget& dialog, Security security) {
    const int index = Choice(dialog)->findText(QString::fromUtf8(DisplayText(security)));
    Choice(dialog)->setCurrentIndex(index);
    emit Choice(dialog)->activated(index);
}

QString StoredText(Security security) {
    return QString::fromUtf8(SettingText(security));
}

bool WarningShown(const QWidget& dialog) {
    return !dialog.findChild<QLabel*>("UnencryptedPasswordWarning")->isHidden();
}

CaptureSmtpServer::TlsOptions ImplicitTls(const TestCertificates::Pair& certificate) {
    CaptureSmtpServer::TlsOptions options;
    options.Start = CaptureSmtpServer::TlsStart::Implicit;
    options.Certificate = certificate;
    return options;
}

}  // namespace

class SecurityWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Kestrova.ini");
        RemoveDraft();
    }

    void choosingAModeSetsItsPortWhileThePortIsAUsualOne_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<Security>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("25 to STARTTLS") << "25" << Security::StartTls << "587";
        QTest::newRow("25 to SSL/TLS") << "25" << Security::ImplicitTls << "465";
        QTest::newRow("465 to STARTTLS") << "465" << Security::StartTls << "587";
        QTest::newRow("587 to none") << "587" << Security::None << "25";
        QTest::newRow("another port stays") << "2525" << Security::ImplicitTls << "2525";
        QTest::newRow("an empty port stays") << "" << Security::StartTls << "";
    }
    void choosingAModeSetsItsPortWhileThePortIsAUsualOne() {
        QFETCH(QString, port);
        QFETCH(Security, mode);
        QFETCH(QString, expected);
        frmServerSetup dialog(nullptr);
        QCOMPARE(Choice(dialog)->currentText(), QString("Нет"));
        Field(dialog, kPortField)->setText(port);
        Choose(dialog, mode);
        QCOMPARE(dialog.FieldText(kPortField), expected);
        QCOMPARE(dialog.SecurityText(), StoredText(mode));
        QVERIFY(dialog.findChild<QPushButton*>("Command1(2)")->isEnabled());
    }

    void theEntriesAndWhereTheyStand() {
        frmServerSetup dialog(nullptr);
        QStringList entries;
        for (int i = 0; i < Choice(dialog)->count(); ++i) {
            entries << Choice(dialog)->itemText(i);
        }
        QCOMPARE(entries, (QStringList{"Нет", "STARTTLS", "SSL/TLS"}));
        auto* label = dialog.findChild<QLabel*>("LabelSecurity");
        QCOMPARE(label->text(), QString("Шифрование:"));
        QVERIFY(label->geometry().right() < Choice(dialog)->x());
        QVERIFY(Choice(dialog)->geometry().right() < dialog.findChild<QLabel*>("Label1")->x());
        QCOMPARE(Choice(dialog)->y(), Field(dialog, kPortField)->y());
        // Wide enough for "STARTTLS" whole.
        QVERIFY(Choice(dialog)->width() >= Choice(dialog)->sizeHint().width());
    }

    void theWarningShowsForAPasswordWithoutEncryption() {
        frmServerSetup dialog(nullptr);
        QVERIFY(!WarningShown(dialog));
        Field(dialog, kPasswordField)->setText("secret");
        QVERIFY(WarningShown(dialog));
        QCOMPARE(dialog.findChild<QLabel*>("UnencryptedPasswordWarning")->text(),
                 QString("Пароль будет передан без шифрования"));
        Choose(dialog, Security::StartTls);
        QVERIFY(!WarningShown(dialog));
        Choose(dialog, Security::None);
        QVERIFY(WarningShown(dialog));
        Field(dialog, kPasswordField)->clear();
        QVERIFY(!WarningShown(dialog));
    }

    void theChoiceIsStoredAndLoaded() {
        {
            frmServerSetup dialog(nullptr);
            Choose(dialog, Security::ImplicitTls);
            dialog.findChild<QPushButton*>("Command1(0)")->click();
        }
        QCOMPARE(ReadSetting("Security", ""), std::string(SettingText(Security::ImplicitTls)));
        QCOMPARE(ReadSetting("MailServerPort", ""), std::string("465"));
        frmServerSetup dialog(nullptr);
        QCOMPARE(Choice(dialog)->currentText(), QString("SSL/TLS"));
        QVERIFY(!dialog.findChild<QPushButton*>("Command1(2)")->isEnabled());
    }

    // The same text as quillpost-send gives for it.
    void aStoredSecurityThatIsNoChoiceIsRefusedBeforeAnythingStarts() {
        WriteSetting("MailServer", "127.0.0.1");
        WriteSetting("Security", "7");
        frmMain window;
        MessageBoxWatcher watcher;
        window.findChild<QAction*>("mnuSend")->trigger();
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QCOMPARE(watcher.Seen()[0].Text, QString("Недопустимое значение шифрования: 7"));
        QVERIFY(window.StatusWindow() == nullptr);
        QCOMPARE(window.SMTP1().Winsock1().State(), 0);
    }

    // The system's store knows no test certificate: the first send is refused, the user trusts
    // the certificate in the error box, and the next send goes through with the new steps.
    void sslTlsSendsOnceTheCertificateIsTrusted() {
        const TestCertificates::Pair certificate = TestCertificates::Get().SelfSigned();
        const CaptureSmtpServer server(ImplicitTls(certificate));
        WriteSetting("MailServer", "127.0.0.1");
        frmMain window;
        window.findChild<QLineEdit*>("Text1")->setText("only@mail.test");
        // The dialog is modal: set it up from inside, as a user would.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmServerSetup*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            Choose(*dialog, Security::ImplicitTls);
            Field(*dialog, kPortField)->setText(QString::number(server.Port()));
            dialog->findChild<QPushButton*>("Command1(0)")->click();
        });
        window.mnuServerSetup_Click();
        QCOMPARE(ReadSetting("Security", ""), std::string(SettingText(Security::ImplicitTls)));

        QStringList steps;
        const auto showInLog = window.SMTP1().Events.StatusChange;
        window.SMTP1().Events.StatusChange = [&](const std::string& line) {
            steps << QString::fromStdString(line);
            showInLog(line);
        };
        MessageBoxWatcher watcher;
        watcher.Press = kTrust;
        window.findChild<QAction*>("mnuSend")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        const SeenMessageBox& refusal = watcher.Seen()[0];
        QCOMPARE(refusal.Icon, QMessageBox::Critical);
        QVERIFY2(refusal.Text.contains("не заверен доверенным центром сертификации"),
                 qPrintable(refusal.Text));
        const QString fingerprint =
            QString::fromStdString(TestCertificates::Fingerprint(certificate.Certificate));
        QVERIFY(refusal.Text.contains(fingerprint));
        QVERIFY(refusal.Buttons.contains(kTrust));
        QCOMPARE(ReadSetting("TrustedCertificate", ""), fingerprint.toStdString());
        QVERIFY(server.Messages().empty());

        // Trusted, the letter goes again by itself.
        QVERIFY2(QTest::qWaitFor([&] { return watcher.Seen().size() == 2; }, 8000),
                 qPrintable(steps.join(" | ")));
        QCOMPARE(watcher.Seen()[1].Icon, QMessageBox::Question);
        QCOMPARE(watcher.Seen()[1].Text, QString("OK! Мыло отправлено, проверьте ящик."));
        QVERIFY2(steps.indexOf("[1/9] Установка защищённого соединения") <
                     steps.indexOf("[1/9] Идентификация"),
                 qPrintable(steps.join(" | ")));
        QVERIFY(steps.indexOf("[1/9] Установка защищённого соединения") >= 0);
        QCOMPARE(server.Messages().size(), 1u);
        QVERIFY(server.Messages()[0].Encrypted);
    }

    void aCertificateOtherThanTheTrustedOneIsRefusedAgain() {
        const CaptureSmtpServer server(ImplicitTls(TestCertificates::Get().Untrusted()));
        const std::string trusted =
            TestCertificates::Fingerprint(TestCertificates::Get().SelfSigned().Certificate);
        WriteSetting("MailServer", "127.0.0.1");
        WriteSetting("MailServerPort", std::to_string(server.Port()));
        WriteSetting("Security", std::string(SettingText(Security::ImplicitTls)));
        WriteSetting("TrustedCertificate", trusted);
        frmMain window;
        window.findChild<QLineEdit*>("Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        window.findChild<QAction*>("mnuSend")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QVERIFY(watcher.Seen()[0].Buttons.contains(kTrust));
        QVERIFY(watcher.Seen()[0].Text.contains(QString::fromStdString(
            TestCertificates::Fingerprint(TestCertificates::Get().Untrusted().Certificate))));
        // Closed with OK: nothing is trusted.
        QCOMPARE(ReadSetting("TrustedCertificate", ""), trusted);
        QVERIFY(server.Messages().empty());
    }

    // The question quotes the certificate's subject and issuer, which whoever made it chose.
    void theTrustQuestionShowsItsTextAsPlainText() {
        const CaptureSmtpServer server(ImplicitTls(TestCertificates::Get().Untrusted()));
        WriteSetting("MailServer", "127.0.0.1");
        WriteSetting("MailServerPort", std::to_string(server.Port()));
        WriteSetting("Security", std::string(SettingText(Security::ImplicitTls)));
        frmMain window;
        window.findChild<QLineEdit*>("Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        window.findChild<QAction*>("mnuSend")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 5000));
        QVERIFY(watcher.Seen()[0].Buttons.contains(kTrust));
        QCOMPARE(watcher.Seen()[0].Format, Qt::PlainText);
    }

    void aFailureOtherThanTheCertificateOffersNoTrust() {
        const testing::ClosedPort closed;
        WriteSetting("MailServer", "127.0.0.1");
        WriteSetting("MailServerPort", std::to_string(closed.Port()));
        WriteSetting("Security", std::string(SettingText(Security::ImplicitTls)));
        frmMain window;
        window.findChild<QLineEdit*>("Text1")->setText("only@mail.test");
        MessageBoxWatcher watcher;
        window.findChild<QAction*>("mnuSend")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Seen().empty(); }, 8000));
        QVERIFY(!watcher.Seen()[0].Buttons.contains(kTrust));
    }
};

}  // namespace quillpost

// The compose window's sends run on the socket loop, which the Qt loop drives.
int main(int argc, char** argv) {
    const quillpost::TemporaryHome home;
    QApplication application(argc, argv);
    const quillpost::QtLoopHost loopHost;
    quillpost::SecurityWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "security_windows_test.moc"

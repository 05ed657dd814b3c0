#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include "app/frm_server_setup.h"
#include "app/qt_loop_host.h"
#include "app/tests/invalid_port_rows.h"
#include "app/tests/message_box_watcher.h"
#include "app/tests/widget_test_main.h"
#include "app/twips.h"
#include "common/security.h"
#include "settings/settings_store.h"
#include "socket_service/winsock/resolver_testing_p.h"
#include "test_support/fake_dns_server.h"

namespace quillpost {

class FrmServerSetupTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        QFile::remove(StorePath());
        QDir(StorePath()).removeRecursively();
        QDir(QFileInfo(KeyPath()).path()).removeRecursively();
    }

    void loadShowsBuiltInTextsWhenNothingIsStored() {
        frmServerSetup dialog(nullptr);
        for (int i = 0; i < frmServerSetup::kFieldCount; ++i) {
            QCOMPARE(dialog.FieldText(i), QString(kServerSettings[i].BuiltInText));
        }
        QCOMPARE(dialog.FieldText(2), QString("25"));
        QCOMPARE(dialog.FieldText(5), QString());
        QVERIFY(!Button(dialog, 2)->isEnabled());
        QVERIFY(!SettingsStoreExists());
    }

    void loadShowsThePortAsItsNumber_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits") << "587"
                                << "587";
        QTest::newRow("digits then letters") << "25abc"
                                             << "25";
        QTest::newRow("letters only") << "abc"
                                      << "0";
        QTest::newRow("blank and plus sign") << " +465"
                                             << "465";
    }
    void loadShowsThePortAsItsNumber() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        WriteSetting("MailServerPort", stored.toStdString());
        frmServerSetup dialog(nullptr);
        QCOMPARE(dialog.FieldText(2), shown);
        QVERIFY(!Button(dialog, 2)->isEnabled());
        QCOMPARE(QString::fromStdString(ReadSetting("MailServerPort", "")), stored);
    }

    void loadShowsStoredValues() {
        WriteSetting("FromName", "Иван");
        WriteSetting("AuthPassword", "секрет");
        frmServerSetup dialog(nullptr);
        QCOMPARE(dialog.FieldText(0), QString("Иван"));
        QCOMPARE(Field(dialog, 0)->cursorPosition(), 0);
        QCOMPARE(dialog.FieldText(1), QString("localhost"));
        QCOMPARE(dialog.FieldText(5), QString("секрет"));
    }

    void plainStoredPasswordIsStillShown() {
        QSettings(StorePath(), QSettings::IniFormat).setValue("Quorl/AuthPassword", "plain");
        frmServerSetup dialog(nullptr);
        QCOMPARE(dialog.FieldText(5), QString("plain"));
    }

    void typingInAnyFieldEnablesApply_data() {
        QTest::addColumn<int>("field");
        for (int i = 0; i < frmServerSetup::kFieldCount; ++i) {
            QTest::addRow("Text1(%d)", i) << i;
        }
    }
    void typingInAnyFieldEnablesApply() {
        QFETCH(int, field);
        frmServerSetup dialog(nullptr);
        dialog.show();
        QTest::keyClick(Field(dialog, field), Qt::Key_7);
        QVERIFY(Button(dialog, 2)->isEnabled());
    }

    void applyWritesAllSixAndStaysOpen() {
        frmServerSetup dialog(nullptr);
        dialog.show();
        Field(dialog, 1)->setText("127.0.0.1");
        Field(dialog, 5)->setText("hunter2");
        QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
        QVERIFY(!Button(dialog, 2)->isEnabled());
        QVERIFY(dialog.isVisible());
        QCOMPARE(ReadSetting("MailServer", ""), std::string("127.0.0.1"));
        QCOMPARE(ReadSetting("FromMail", ""), std::string("quillpost@localhost"));
        QCOMPARE(ReadSetting("AuthPassword", ""), std::string("hunter2"));
        QVERIFY(!RawStore().contains("hunter2"));

        QTest::keyClick(Field(dialog, 0), Qt::Key_A);
        QVERIFY(Button(dialog, 2)->isEnabled());
        // "Отмена" after "Применить" keeps what was applied.
        QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ReadSetting("MailServer", ""), std::string("127.0.0.1"));
        QCOMPARE(ReadSetting("FromName", ""), std::string("Quillpost"));
    }

    void okWritesAllSixEvenUnchangedAndCloses() {
        frmServerSetup dialog(nullptr);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QTest::mouseClick(Button(dialog, 0), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!dialog.isVisible());
        for (const ServerSetting& setting : kServerSettings) {
            QCOMPARE(ReadSetting(setting.Key, "missing"), std::string(setting.BuiltInText));
        }
    }

    void cancelAndCloseBoxWriteNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Отмена") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAndCloseBoxWriteNothing() {
        QFETCH(bool, closeBox);
        frmServerSetup dialog(nullptr);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        Field(dialog, 1)->setText("changed");
        if (closeBox) {
            dialog.close();
        } else {
            QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
        }
        QCOMPARE(finished.count(), 1);
        QVERIFY(!SettingsStoreExists());
    }

    void escapeDoesNotClose() {
        frmServerSetup dialog(nullptr);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
    }

    void unwritableStoreIsReportedAndTheDialogStays() {
        QVERIFY(QDir().mkpath(StorePath()));
        frmServerSetup dialog(nullptr);
        dialog.show();
        Field(dialog, 1)->setText("kept");
        Field(dialog, 5)->setText("secret");
        MessageBoxWatcher watcher;
        QTest::mouseClick(Button(dialog, 0), Qt::LeftButton);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QCOMPARE(watcher.Seen()[0].Title, QString("Quillpost"));
        QCOMPARE(watcher.Seen()[0].Text,
                 "Не удалось сохранить настройки, ни одна из них не записана.\n"
                 "Не удалось записать файл настроек " +
                     StorePath() + ": на этом месте папка.");
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.FieldText(1), QString("kept"));
        QVERIFY(QFileInfo(StorePath()).isDir());
    }

    void lostKeyShowsAnEmptyPasswordWithAWarningAndNeverReseals() {
        WriteSetting("AuthPassword", "секрет");
        const QByteArray key = ReadFile(KeyPath());
        QVERIFY(QFile::remove(KeyPath()));
        const QString sealed = StoredValue("AuthPassword");
        {
            frmServerSetup dialog(nullptr);
            dialog.show();
            QCOMPARE(dialog.FieldText(5), QString());
            auto* warning = dialog.findChild<QLabel*>("PasswordWarning");
            QVERIFY(warning->isVisible());
            QCOMPARE(warning->text(),
                     QString("Сохранённый пароль не удалось прочитать. Введите пароль заново."));
            Field(dialog, 1)->setText("changed.example");
            QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
            QCOMPARE(ReadSetting("MailServer", ""), std::string("changed.example"));
        }
        // The sealed value is kept as it was: restoring the key brings the password back.
        QCOMPARE(StoredValue("AuthPassword"), sealed);
        QVERIFY(WriteFile(KeyPath(), key));
        QCOMPARE(ReadSetting("AuthPassword", ""), std::string("секрет"));
    }

    void newPasswordTypedAfterAKeyLossIsSealedUnderANewKey() {
        WriteSetting("AuthPassword", "старый");
        QVERIFY(QFile::remove(KeyPath()));
        frmServerSetup dialog(nullptr);
        dialog.show();
        QTest::keyClicks(Field(dialog, 5), "new-secret");
        QTest::mouseClick(Button(dialog, 0), Qt::LeftButton);
        QCOMPARE(ReadSetting("AuthPassword", ""), std::string("new-secret"));
        QVERIFY(frmServerSetup(nullptr).findChild<QLabel*>("PasswordWarning")->isHidden());
    }

    void corruptKeyWritesNothingAndSaysWhyInRussian() {
        WriteSetting("MailServer", "before.example");
        QVERIFY(QDir().mkpath(QFileInfo(KeyPath()).path()));
        QVERIFY(WriteFile(KeyPath(), "short"));
        const QByteArray stored = RawStore();
        frmServerSetup dialog(nullptr);
        dialog.show();
        Field(dialog, 1)->setText("after.example");
        Field(dialog, 5)->setText("secret");
        MessageBoxWatcher watcher;
        QTest::mouseClick(Button(dialog, 0), Qt::LeftButton);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QCOMPARE(watcher.Seen()[0].Text,
                 "Не удалось сохранить настройки, ни одна из них не записана.\n"
                 "Не удалось прочитать файл ключа " +
                     KeyPath() + ": файл повреждён.");
        QCOMPARE(RawStore(), stored);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.FieldText(1), QString("after.example"));
    }

    void portIsCheckedBeforeAnythingIsWritten_data() { AddInvalidPortRows(); }
    void portIsCheckedBeforeAnythingIsWritten() {
        QFETCH(QString, port);
        frmServerSetup dialog(nullptr);
        dialog.show();
        Field(dialog, 1)->setText("not.saved");
        Field(dialog, 2)->setText(port);
        MessageBoxWatcher watcher;
        QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Text,
                 "Недопустимый SMTP-порт: «" + port + "». Укажите число от 1 до 65535.");
        QVERIFY(!SettingsStoreExists());
        QVERIFY(Button(dialog, 2)->isEnabled());
    }

    void portsAtTheEndsOfTheRangeAreSaved_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("1") << "1";
        QTest::newRow("65535") << "65535";
    }
    void portsAtTheEndsOfTheRangeAreSaved() {
        QFETCH(QString, port);
        frmServerSetup dialog(nullptr);
        Field(dialog, 2)->setText(port);
        MessageBoxWatcher watcher;
        QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
        QVERIFY(watcher.Seen().empty());
        QCOMPARE(QString::fromStdString(ReadSetting("MailServerPort", "")), port);
    }

    void storeFileIsReadableByTheUserAlone() {
        frmServerSetup dialog(nullptr);
        QTest::mouseClick(Button(dialog, 0), Qt::LeftButton);
        QCOMPARE(QFile::permissions(StorePath()),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    void controlsStandWhereDesigned() {
        frmServerSetup dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Настройка сервера"));
        // The signature takes a column right of the rest.
        QCOMPARE(dialog.size(), TwipsSize(5190 + 3840, 5850));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog.findChild<QWidget*>("Frame1")->geometry(), TwipsRect(240, 240, 4695, 3495));
        QCOMPARE(Field(dialog, 2)->geometry(), TwipsRect(3720, 1440, 615, 285));
        QCOMPARE(Field(dialog, 5)->echoMode(), QLineEdit::Password);
        const QStringList buttons = {"Ok", "Отмена", "Применить"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Button(dialog, i)->text(), buttons[i]);
            QCOMPARE(Button(dialog, i)->geometry(),
                     TwipsRect(840 + (i == 1) * 1560 + (i == 2) * 2880, 5160, 1215, 375));
            QVERIFY(!Button(dialog, i)->isDefault());
        }
        // Every label fits between its place and its field.
        const QStringList labels = {"Label4", "Label3",    "Label1",
                                    "Label5", "Label7(0)", "Label7(1)"};
        for (int i = 0; i < labels.size(); ++i) {
            auto* label = dialog.findChild<QLabel*>(labels[i]);
            QVERIFY(label);
            QVERIFY2(label->geometry().right() < Field(dialog, i)->x(), qPrintable(labels[i]));
        }
        QCOMPARE(ProviderButton(dialog)->geometry(), TwipsRect(240, 4080, 4695, 375));
        QCOMPARE(ProviderStatus(dialog)->geometry(), TwipsRect(240, 4500, 4695, 540));
    }

    void providerButtonFollowsTheSenderAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("button");
        QTest::newRow("built-in") << "quillpost@localhost"
                                  << "Настроить для localhost";
        QTest::newRow("listed") << "ivan@yandex.ru"
                                << "Настроить для Яндекс";
        QTest::newRow("listed in capitals") << " ivan@Mail.RU "
                                            << "Настроить для Mail.ru";
        QTest::newRow("unlisted") << "ivan@пример.рф"
                                  << "Настроить для пример.рф";
        QTest::newRow("no domain") << "ivan@"
                                   << "";
        QTest::newRow("no at sign") << "ivan"
                                    << "";
    }
    void providerButtonFollowsTheSenderAddress() {
        QFETCH(QString, address);
        QFETCH(QString, button);
        frmServerSetup dialog(nullptr);
        dialog.show();
        Field(dialog, 3)->setText(address);
        QCOMPARE(ProviderButton(dialog)->isVisible(), !button.isEmpty());
        if (!button.isEmpty()) {
            QCOMPARE(ProviderButton(dialog)->text(), button);
        }
    }

    void listedProviderFillsServerAndPort() {
        frmServerSetup dialog(nullptr);
        dialog.show();
        Field(dialog, 3)->selectAll();
        QTest::keyClicks(Field(dialog, 3), "ivan@gmail.com");
        QTest::mouseClick(ProviderButton(dialog), Qt::LeftButton);
        QCOMPARE(dialog.FieldText(1), QString("smtp.gmail.com"));
        QCOMPARE(dialog.FieldText(2), QString("465"));
        QCOMPARE(dialog.SecurityText(), QString::fromUtf8(SettingText(Security::ImplicitTls)));
        QVERIFY(ProviderStatus(dialog)->text().contains("smtp.gmail.com, порт 465, SSL/TLS"));
        QVERIFY(ProviderStatus(dialog)->text().contains(
            "<a href=\"https://support.google.com/accounts/answer/185833\">"));
        QVERIFY(Button(dialog, 2)->isEnabled());
        QVERIFY2(!SettingsStoreExists(), "nothing is written before Ok or Применить");
    }

    // The fake DNS server is the only one the resolver knows: no look-up leaves the machine.
    void unlistedDomainIsLookedUpWithoutBlocking_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<Security>("security");
        QTest::addColumn<QString>("status");
        QTest::newRow("found") << "ivan@quillpost.test"
                               << "mail.quillpost.test"
                               << "587" << Security::StartTls
                               << "Найден сервер: mail.quillpost.test, порт 587, STARTTLS.";
        QTest::newRow("not found")
            << "ivan@nowhere.test"
            << "localhost"
            << "25" << Security::None
            << "Не удалось определить сервер для nowhere.test: укажите его вручную";
    }
    void unlistedDomainIsLookedUpWithoutBlocking() {
        QFETCH(QString, address);
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(Security, security);
        QFETCH(QString, status);
        const testing::FakeDnsServer dns(
            {}, {{"_submission._tcp.quillpost.test.", {{0, 0, 587, "mail.quillpost.test."}}}});
        QVERIFY(winsock::UseDnsServersForTesting(dns.Address()));
        const QtLoopHost loopHost;
        frmServerSetup dialog(nullptr);
        dialog.show();
        Field(dialog, 3)->setText(address);
        QTest::mouseClick(ProviderButton(dialog), Qt::LeftButton);
        QVERIFY(!ProviderButton(dialog)->isEnabled());
        QCOMPARE(ProviderStatus(dialog)->text(),
                 QString("Поиск сервера для %1…").arg(address.section('@', 1)));
        QTRY_COMPARE(ProviderStatus(dialog)->text(), status);
        QVERIFY(ProviderButton(dialog)->isEnabled());
        QCOMPARE(dialog.FieldText(1), server);
        QCOMPARE(dialog.FieldText(2), port);
        QCOMPARE(dialog.SecurityText(), QString::fromUtf8(SettingText(security)));
    }

    void changedAddressDropsTheLookUpUnderWay() {
        const testing::FakeDnsServer dns(
            {}, {{"_submission._tcp.quillpost.test.", {{0, 0, 587, "mail.quillpost.test."}}}});
        QVERIFY(winsock::UseDnsServersForTesting(dns.Address()));
        const QtLoopHost loopHost;
        frmServerSetup dialog(nullptr);
        dialog.show();
        Field(dialog, 3)->setText("ivan@quillpost.test");
        QTest::mouseClick(ProviderButton(dialog), Qt::LeftButton);
        Field(dialog, 3)->setText("ivan@yandex.ru");
        QCOMPARE(ProviderStatus(dialog)->text(), QString());
        QVERIFY(ProviderButton(dialog)->isEnabled());
        QCOMPARE(ProviderButton(dialog)->text(), QString("Настроить для Яндекс"));
        QTest::qWait(300);  // the answer for quillpost.test comes meanwhile and reaches nobody
        QVERIFY(dns.QueriesSeen() >= 1);
        QCOMPARE(dialog.FieldText(1), QString("localhost"));
        QCOMPARE(ProviderStatus(dialog)->text(), QString());
    }

  private:
    static QString StorePath() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               "/Kestrova.ini";
    }
    static QString KeyPath() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/Kestrova/password.key";
    }
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray RawStore() { return ReadFile(StorePath()); }
    // The text stored under the key, as the file holds it.
    static QString StoredValue(const QString& key) {
        return QSettings(StorePath(), QSettings::IniFormat).value("Quorl/" + key).toString();
    }
    static QLineEdit* Field(const frmServerSetup& dialog, int index) {
        return dialog.findChild<QLineEdit*>(QString("Text1(%1)").arg(index));
    }
    static QPushButton* Button(const frmServerSetup& dialog, int index) {
        return dialog.findChild<QPushButton*>(QString("Command1(%1)").arg(index));
    }
    static QPushButton* ProviderButton(const frmServerSetup& dialog) {
        return dialog.findChild<QPushButton*>("cmdProvider");
    }
    static QLabel* ProviderStatus(const frmServerSetup& dialog) {
        return dialog.findChild<QLabel*>("lblProvider");
    }
};

}  // namespace quillpost

QUILLPOST_WIDGET_TEST_MAIN(quillpost::FrmServerSetupTest)

#include "frm_server_setup_test.moc"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include "app/frm_server_setup.h"
#include "app/tests/message_box_watcher.h"
#include "app/tests/widget_test_main.h"
#include "app/twips.h"
#include "settings/settings_store.h"

namespace quillpost {

class FrmServerSetupTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        QFile::remove(StorePath());
        QDir(StorePath()).removeRecursively();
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
        MessageBoxWatcher watcher;
        QTest::mouseClick(Button(dialog, 0), Qt::LeftButton);
        QCOMPARE(watcher.Seen().size(), 1u);
        QCOMPARE(watcher.Seen()[0].Icon, QMessageBox::Critical);
        QCOMPARE(watcher.Seen()[0].Title, QString("Quillpost"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.FieldText(1), QString("kept"));
    }

    void controlsStandWhereDesigned() {
        frmServerSetup dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Настройка сервера"));
        QCOMPARE(dialog.size(), TwipsSize(5190, 4770));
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
                     TwipsRect(840 + (i == 1) * 1560 + (i == 2) * 2880, 4080, 1215, 375));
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
    }

  private:
    static QString StorePath() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               "/Kestrova.ini";
    }
    static QByteArray RawStore() {
        QFile file(StorePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QLineEdit* Field(const frmServerSetup& dialog, int index) {
        return dialog.findChild<QLineEdit*>(QString("Text1(%1)").arg(index));
    }
    static QPushButton* Button(const frmServerSetup& dialog, int index) {
        return dialog.findChild<QPushButton*>(QString("Command1(%1)").arg(index));
    }
};

}  // namespace quillpost

QUILLPOST_WIDGET_TEST_MAIN(quillpost::FrmServerSetupTest)

#include "frm_server_setup_test.moc"

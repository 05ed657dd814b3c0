#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>
#include <vector>

#include "app/frm_server_setup.h"
#include "app/tests/widget_test_main.h"
#include "settings/settings_store.h"

// The settings dialog as an office user fills it for a real account: the order Tab takes, the
// login a provider fills in, and the signature.
namespace quillpost {

namespace {

QWidget* Named(const frmServerSetup& dialog, const QString& name) {
    auto* widget = dialog.findChild<QWidget*>(name);
    Q_ASSERT(widget);
    return widget;
}

}  // namespace

class FrmServerSetupAccountTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Kestrova.ini");
    }

    // Top to bottom, left to right, "Шифрование" before the port beside it.
    void tabFollowsTheScreen() {
        frmServerSetup dialog(nullptr);
        const QStringList expected = {
            "Text1(0)",    "Text1(1)",      "ComboSecurity", "Text1(2)",   "Text1(3)",
            "TextCaFile",  "CommandCaFile", "Text1(4)",      "Text1(5)",   "TextSignature",
            "cmdProvider", "Command1(0)",   "Command1(1)",   "Command1(2)"};
        QStringList order;
        QWidget* widget = Named(dialog, expected.front());
        for (int i = 0; i < expected.size(); ++i) {
            order << widget->objectName();
            widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus ||
                   !expected.contains(widget->objectName())) {
                widget = widget->nextInFocusChain();
            }
        }
        QCOMPARE(order, expected);
    }

    void aListedProviderFillsTheLoginWithTheAddress() {
        frmServerSetup dialog(nullptr);
        dialog.show();
        qobject_cast<QLineEdit*>(Named(dialog, "Text1(3)"))->setText(" ivan.petrov@yandex.ru ");
        QTest::mouseClick(qobject_cast<QPushButton*>(Named(dialog, "cmdProvider")), Qt::LeftButton);
        QCOMPARE(dialog.FieldText(1), QString("smtp.yandex.ru"));
        QCOMPARE(dialog.FieldText(4), QString("ivan.petrov@yandex.ru"));
    }

    void theSignatureIsStoredWithTheSettings() {
        const QString signature = "Иван Петров\nООО «Ромашка»";
        {
            frmServerSetup dialog(nullptr);
            auto* field = qobject_cast<QPlainTextEdit*>(Named(dialog, "TextSignature"));
            QVERIFY(field->toPlainText().isEmpty());
            field->setPlainText(signature);
            auto* apply = qobject_cast<QPushButton*>(Named(dialog, "Command1(2)"));
            QVERIFY(apply->isEnabled());
            QTest::mouseClick(apply, Qt::LeftButton);
            QVERIFY(!apply->isEnabled());
        }
        QCOMPARE(ReadSetting("Signature", ""), signature.toStdString());
        frmServerSetup dialog(nullptr);
        QCOMPARE(dialog.ShownText("Signature"), std::optional(signature.toStdString()));
        QVERIFY(!qobject_cast<QPushButton*>(Named(dialog, "Command1(2)"))->isEnabled());
    }
};

}  // namespace quillpost

QUILLPOST_WIDGET_TEST_MAIN(quillpost::FrmServerSetupAccountTest)

#include "frm_server_setup_account_test.moc"
